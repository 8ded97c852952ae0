#include "selection.h"

#include "modules.h"

QString SelectedConnector::connectorName() const
{
    return QString::fromStdString(zintoboard::connectorName(connector, module.shortname.toStdString()));
}

Selection selectionOf(const Modules &catalogue, const QString *assignments)
{
    Selection selection;
    for (int c = 1; c <= zintoboard::connectorCount; ++c) {
        const QString &assignment = assignments[c - 1];
        if (zintoboard::isDevice(assignment.toStdString()))
            selection.append({c, catalogue.moduleForName(assignment)});
    }
    return selection;
}

Assignments assignmentsOf(const Selection &selection)
{
    Assignments assignments;
    assignments.fill(QLatin1String(zintoboard::noDevice));
    for (const SelectedConnector &used : selection)
        assignments[std::size_t(used.connector - 1)] = used.module.name;
    return assignments;
}
