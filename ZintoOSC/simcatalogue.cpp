/*
 * Translates a user's choice of connector labels and module names into the list of connectors a
 * simulated board should have. Each pair passes through the sketch's connector table, the module
 * catalogue and the driver table here, and the first one that fails ends the call with an error.
 * The resource must be registered before the catalogue is built.
 */
#include "simcatalogue.h"

#include "codegen.h"
#include "modules.h"

#include <QString>

#include <set>

// The catalogue document is a resource of zintocore. When the bridge gets
// zintocore from this library's archive, the linker keeps the resource's
// registration only if something names it.
void registerCatalogue()
{
    // The macro refers to a function in the global namespace, so this must stay outside any
    // namespace.
    Q_INIT_RESOURCE(core);
}

namespace {

// What the simulation knows of each driver template the catalogue names.
struct Driver
{
    const char *code;
    SimulatedKind kind;
};

// A catalogue module whose template is not listed here is refused by simulatedConnectors(), so a
// new template needs an entry.
constexpr Driver drivers[] = {
    {"analog-generic.h", SimulatedKind::Analog}, {"digital-generic.h", SimulatedKind::Digital},
    {"us-ranger.h", SimulatedKind::Ranger},      {"accelerometer.h", SimulatedKind::Accelerometer},
    {"imu-9dof.h", SimulatedKind::Imu},          {"gps.h", SimulatedKind::Gps},
};

// "ConA0" names connector A0 in the sketch.
QString labelOf(const Codegen::Connector &connector)
{
    return QString::fromLatin1(connector.identifier).mid(3);
}

// Ignores case, so "a0" finds A0; null when no connector has the label.
const Codegen::Connector *connectorForLabel(const QString &label)
{
    for (const Codegen::Connector &connector : Codegen::connectors) {
        if (labelOf(connector).compare(label, Qt::CaseInsensitive) == 0)
            return &connector;
    }
    return nullptr;
}

// kind is written only when the result is true.
bool driverKind(const QString &code, SimulatedKind &kind)
{
    for (const Driver &driver : drivers) {
        if (code == QLatin1String(driver.code)) {
            kind = driver.kind;
            return true;
        }
    }
    return false;
}

} // namespace

// connectors is replaced only when the whole selection is valid; on false it keeps its old
// content.
bool simulatedConnectors(const std::vector<std::pair<std::string, std::string>> &selection,
                         std::vector<SimulatedConnector> &connectors, std::string &error)
{
    registerCatalogue();
    const Modules catalogue;
    std::vector<SimulatedConnector> found;
    std::set<int> given;
    for (const auto &[labelText, nameText] : selection) {
        const QString label = QString::fromStdString(labelText);
        const QString name = QString::fromStdString(nameText);
        const Codegen::Connector *connector = connectorForLabel(label);
        if (!connector) {
            error = "unknown connector \"" + labelText + "\" (expected A0 to A3, D2 to D8, I2C1 to I2C4 or UART)";
            return false;
        }
        const std::string canonicalLabel = labelOf(*connector).toStdString();
        // Compared by connector number, not by text, so "A0" and "a0" count as the same one.
        if (!given.insert(connector->number).second) {
            error = "connector " + canonicalLabel + " is given twice";
            return false;
        }
        // A name that is no device leaves the connector out without an error, but its label has
        // already been checked and counted as given.
        if (!Codegen::isDevice(name))
            continue;
        const Module module = catalogue.moduleForName(name);
        // An empty name marks a module the catalogue does not have.
        if (module.name.isEmpty()) {
            error = "unknown module \"" + nameText + "\" on " + canonicalLabel;
            return false;
        }
        // The connector must match the module's type, since its kind says which modules it takes.
        if (module.type.compare(QLatin1String(connector->kind), Qt::CaseInsensitive) != 0) {
            error = "\"" + module.name.toStdString() + "\" is a module of type " + module.type.toStdString() + "; "
                    + canonicalLabel + " takes " + connector->kind + " modules";
            return false;
        }
        SimulatedKind kind;
        if (!driverKind(module.code, kind)) {
            error = "the simulated board has no stand-in for the driver " + module.code.toStdString() + " of \""
                    + module.name.toStdString() + "\"";
            return false;
        }
        found.push_back({connector->number, module.shortname.toStdString(), module.channels.toStdString(), kind});
    }
    connectors = std::move(found);
    return true;
}
