#include "codegen.h"

#include "catalogue.h"

#include <QCoreApplication>

#include <string>

namespace {

std::array<Codegen::Connector, Codegen::connectorCount> sketchConnectors()
{
    // Kept for the program's life: the rows point into them.
    static std::array<std::string, Codegen::connectorCount> identifiers;
    std::array<Codegen::Connector, Codegen::connectorCount> rows{};
    for (int k = 0; k < Codegen::connectorCount; ++k) {
        const zintoboard::Connector &c = zintoboard::connectors[std::size_t(k)];
        identifiers[std::size_t(k)] = std::string("Con") + c.label;
        rows[std::size_t(k)] = {k + 1, identifiers[std::size_t(k)].c_str(), zintoboard::kindName(c.kind), c.pinA, c.pinB};
    }
    return rows;
}

} // namespace

const std::array<Codegen::Connector, Codegen::connectorCount> Codegen::connectors = sketchConnectors();

Codegen::Codegen()
    : temporaryBase(defaultTemporaryBase()),
      temporaryDir(temporaryBase + QLatin1Char('/')
                   + (QCoreApplication::applicationName().isEmpty() ? QStringLiteral("qt_temp")
                                                                    : QCoreApplication::applicationName())
                   + QStringLiteral("-XXXXXX"))
{
    prepareSketchFolder();
}

Codegen::~Codegen() = default;

bool Codegen::isDevice(const QString &assignment)
{
    return zintoboard::isDevice(assignment.toStdString());
}

void Codegen::getConnectorsAndModules(QVarLengthArray<int, 256> *connectorList, QVarLengthArray<Module, 256> *moduleList)
{
    for (int c = 1; c <= connectorCount; ++c) {
        const QString &assignment = assignments[c - 1];
        if (!isDevice(assignment))
            continue;
        moduleList->append(modules.moduleForName(assignment));
        connectorList->append(c);
    }
}

QString Codegen::getConnectorName(int connector, QString shortname)
{
    return QString::fromStdString(zintoboard::connectorName(connector, shortname.toStdString()));
}
