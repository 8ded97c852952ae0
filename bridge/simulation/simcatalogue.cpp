/*
 * Checks a selection entry by entry against the module catalogue and builds the simulated board's
 * connectors from it. The first fault ends the work with one line in error. Results gather in a
 * local list that replaces the caller's only at the end, so a failure leaves connectors as it was.
 */
#include "simcatalogue.h"

#include "catalogue.h"
#include "drivers.h"

#include <set>

bool simulatedConnectors(const std::vector<std::pair<std::string, std::string>> &selection,
                         std::vector<SimulatedConnector> &connectors, std::string &error)
{
    std::vector<SimulatedConnector> found;
    std::set<int> given;
    for (const auto &[labelText, nameText] : selection) {
        const int number = zintoboard::connectorForLabel(labelText);
        if (number == 0) {
            error = "unknown connector \"" + labelText + "\" (expected A0 to A3, D2 to D8, I2C1 to I2C4 or UART)";
            return false;
        }
        const zintoboard::Connector &connector = *zintoboard::connectorAt(number);
        const std::string label = connector.label;
        // Done before unused connectors are skipped, so A0 given first with "No Device" and then
        // with a module is still refused as given twice.
        if (!given.insert(number).second) {
            error = "connector " + label + " is given twice";
            return false;
        }
        if (!zintoboard::isDevice(nameText))
            continue;
        const zintoboard::Module *module = zintoboard::moduleForName(nameText);
        if (!module) {
            error = "unknown module \"" + nameText + "\" on " + label;
            return false;
        }
        if (module->kind != connector.kind) {
            error = "\"" + module->name + "\" is a module of type " + zintoboard::kindName(module->kind) + "; " + label
                    + " takes " + zintoboard::kindName(connector.kind) + " modules";
            return false;
        }
        const SimulatedKind kind = zintoboard::driverFor(module->code).simulated;
        // A module in the catalogue may still have no simulated driver; it is refused instead of
        // being left out silently.
        if (kind == SimulatedKind::None) {
            error = "the simulated board has no stand-in for the driver " + module->code + " of \"" + module->name
                    + "\"";
            return false;
        }
        found.push_back({number, module->shortname, module->letters, kind});
    }
    connectors = std::move(found);
    return true;
}
