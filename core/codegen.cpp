#include "codegen.h"

#include "catalogue.h"
#include "setup.h"

#include <QCoreApplication>

namespace {

// "Con" and the label: the connector's namespace in the sketch. Worked out
// at compile time, so that the table below needs no start-up code and is
// ready before any other static object could ask for it.
struct Identifier
{
    char text[8] = {};
};

constexpr std::array<Identifier, Codegen::connectorCount> identifiers = [] {
    std::array<Identifier, Codegen::connectorCount> ids{};
    for (std::size_t k = 0; k < ids.size(); ++k) {
        const char *label = zintoboard::connectors[k].label;
        ids[k].text[0] = 'C';
        ids[k].text[1] = 'o';
        ids[k].text[2] = 'n';
        for (std::size_t i = 0; label[i] != '\0'; ++i)
            ids[k].text[3 + i] = label[i];
    }
    return ids;
}();

} // namespace

const std::array<Codegen::Connector, Codegen::connectorCount> Codegen::connectors = [] {
    std::array<Connector, connectorCount> rows{};
    for (std::size_t k = 0; k < rows.size(); ++k) {
        const zintoboard::Connector &c = zintoboard::connectors[k];
        rows[k] = {int(k) + 1, identifiers[k].text, zintoboard::kindName(c.kind), c.pinA, c.pinB, c.interrupt};
    }
    return rows;
}();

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

void Codegen::assign(const Setup &setup)
{
    for (int i = 0; i < connectorCount; ++i)
        assignments[i] = setup.moduleAt(i);
    setSampleRate(setup.sampleRate);
}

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
