/*
 * Turns a board's assigned module names into the list of its used connectors and back, and derives
 * the addresses that values travel under. The address functions take whole addresses from
 * zintoboard and cut the root off the front.
 */
#include "selection.h"

#include "modules.h"
#include "oscaddress.h"

#include <algorithm>

QString SelectedConnector::connectorName() const
{
    return QString::fromStdString(zintoboard::connectorName(connector, module.shortname.toStdString()));
}

QString addressBelowRoot(const QString &board, const SelectedConnector &used)
{
    const std::string address = zintoboard::oscAddress(used.connectorName().toStdString(), board.toStdString());
    // The 1 is the separator after the root, which would otherwise lead the result.
    return QString::fromStdString(address.substr(zintoboard::oscRoot().size() + 1));
}

QString boardBelowRoot(const QString &board)
{
    return QString::fromStdString(zintoboard::oscRoot(board.toStdString()).substr(zintoboard::oscRoot().size() + 1));
}

bool routesByBoard(const BoardSelections &boards)
{
    return std::any_of(boards.begin(), boards.end(), [](const BoardSelection &b) { return !b.board.isEmpty(); });
}

Selection selectionOf(const Modules &catalogue, const QString *assignments)
{
    Selection selection;
    for (int c = 1; c <= zintoboard::connectorCount; ++c) {
        // assignments must point to connectorCount strings; connector 1 reads index 0.
        const QString &assignment = assignments[c - 1];
        if (zintoboard::isDevice(assignment.toStdString()))
            selection.append({c, catalogue.moduleForName(assignment)});
    }
    return selection;
}

Assignments assignmentsOf(const Selection &selection)
{
    Assignments assignments;
    // Connectors outside the selection keep this value.
    assignments.fill(QLatin1String(zintoboard::noDevice));
    for (const SelectedConnector &used : selection)
        assignments[std::size_t(used.connector - 1)] = used.module.name;
    return assignments;
}
