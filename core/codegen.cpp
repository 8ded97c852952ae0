#include "codegen.h"

#include "connectorname.h"

#include <QCoreApplication>

const Codegen::Connector Codegen::connectors[Codegen::connectorCount] = {
    {1, "ConA0", "analog", 18, 18, false},  {2, "ConA1", "analog", 19, 19, false},
    {3, "ConA2", "analog", 20, 20, false},  {4, "ConA3", "analog", 21, 21, false},
    {5, "ConD2", "digital", 2, 3, true},    {6, "ConD3", "digital", 3, 4, true},
    {7, "ConD4", "digital", 4, 5, false},   {8, "ConD5", "digital", 5, 6, false},
    {9, "ConD6", "digital", 6, 7, false},   {10, "ConD7", "digital", 7, 8, true},
    {11, "ConD8", "digital", 8, 9, true},   {12, "ConI2C1", "i2c", 2, 3, false},
    {13, "ConI2C2", "i2c", 2, 3, false},    {14, "ConI2C3", "i2c", 2, 3, false},
    {15, "ConI2C4", "i2c", 2, 3, false},    {16, "ConUART", "uart", 0, 1, false},
};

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

bool Codegen::echoByInterrupt(const QString *assignments, int index)
{
    const Connector &ranger = connectors[index];
    if (!ranger.interrupt)
        return false;
    for (int i = 0; i < connectorCount; ++i) {
        const bool i2c = QLatin1String(connectors[i].kind) == QLatin1String("i2c");
        if (i2c && isDevice(assignments[i]) && (connectors[i].pinA == ranger.pinA || connectors[i].pinB == ranger.pinA))
            return false;
    }
    return true;
}

bool Codegen::isDevice(const QString &assignment)
{
    return assignment.compare(QLatin1String("No Device"), Qt::CaseInsensitive) != 0;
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
    return QString::fromStdString(connectorName(connector, shortname.toStdString()));
}
