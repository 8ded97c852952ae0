/*
 * Finds the conditioning that applies to a sensor, and the input range to use where the
 * configuration gives none. A lookup goes from the board to its entry for the connector, then to
 * its entry for the connector name; the result is then asked for a channel. The pointers handed
 * out point into the configuration itself, so they hold only while it lives and its entries stay.
 */
#include "conditionconfig.h"

#include "catalogue.h"
#include "connectors.h"

#include <strings.h>

namespace {

bool sameText(const std::string &a, const std::string &b)
{
    return strcasecmp(a.c_str(), b.c_str()) == 0;
}

} // namespace

bool MidiAssignment::operator==(const MidiAssignment &other) const
{
    return kind == other.kind && channel == other.channel && number == other.number
           && fourteenBit == other.fourteenBit && velocity == other.velocity;
}

// A channel's own entry replaces otherChannels as a whole: fields it leaves at their defaults are
// not filled in from there.
const ChannelConditioning *ConnectorConditioning::channel(int c) const
{
    const auto found = channels.find(c);
    if (found != channels.end())
        return &found->second;
    return otherChannels ? &*otherChannels : nullptr;
}

bool ConnectorConditioning::usesMidi() const
{
    const auto assigned = [](const ChannelConditioning &c) { return c.midi.kind != MidiAssignment::Kind::None; };
    if (otherChannels && assigned(*otherChannels))
        return true;
    for (const auto &entry : channels)
        if (assigned(entry.second))
            return true;
    return false;
}

bool BoardConditioning::usesMidi() const
{
    for (const auto &entry : byConnector)
        if (entry.second.conditioning.usesMidi())
            return true;
    for (const auto &entry : byName)
        if (entry.second.usesMidi())
            return true;
    return false;
}

const ConnectorConditioning *BoardConditioning::find(int sensor, const std::string &name) const
{
    const auto entry = byConnector.find(sensor);
    // With module "Sound" on sensor 1, an announced "sound" matches, as case is ignored. If
    // "Light" is announced instead, the entry is passed over and the lookup by name decides.
    if (entry != byConnector.end() && (entry->second.module.empty() || sameText(entry->second.module, name)))
        return &entry->second.conditioning;
    // Unlike the module comparison above, this key must match exactly, case included.
    const auto named = byName.find(zintoboard::connectorName(sensor, name));
    return named != byName.end() ? &named->second : nullptr;
}

bool ConditioningConfig::empty() const
{
    // The base must be named here: a plain empty() would call this function again without end.
    return BoardConditioning::empty() && boards.empty();
}

bool ConditioningConfig::usesMidi() const
{
    if (BoardConditioning::usesMidi())
        return true;
    for (const auto &entry : boards)
        if (entry.second.usesMidi())
            return true;
    return false;
}

const ConnectorConditioning *ConditioningConfig::find(const std::string &board, int sensor,
                                                      const std::string &name) const
{
    // The unnamed board's entries are no fallback for named boards: a named board without an entry
    // gets null.
    if (board.empty())
        return find(sensor, name);
    const auto entries = boards.find(board);
    return entries != boards.end() ? entries->second.find(sensor, name) : nullptr;
}

ConditionRange defaultInputRange(int sensor, const std::string &name, int channel)
{
    // The catalogue's range for the module that the connector's kind and the
    // announced short name tell; a name announced on a connector of another
    // kind still finds its module by name.
    const zintoboard::Connector *connector = zintoboard::connectorAt(sensor);
    const zintoboard::Module *module = connector ? zintoboard::moduleFor(connector->kind, name) : nullptr;
    for (const zintoboard::Module &candidate : zintoboard::catalogue()) {
        if (module)
            break;
        if (sameText(candidate.shortname, name))
            module = &candidate;
    }
    // A channel beyond the module's list falls through to the connector's range: channel 5 of a
    // three-channel module on an analog connector gives 0 to 1023.
    if (module && channel >= 0 && channel < int(module->channels.size()))
        return {module->channels[std::size_t(channel)].low, module->channels[std::size_t(channel)].high};
    // An unknown module reads as its connector's pins do.
    if (connector && connector->kind == zintoboard::Kind::Analog)
        return {0.0, 1023.0};
    return {0.0, 1.0};
}

std::string connectorLabel(int sensor)
{
    const zintoboard::Connector *connector = zintoboard::connectorAt(sensor);
    return connector ? connector->label : std::string();
}

int sensorForLabel(const std::string &label)
{
    return zintoboard::connectorForLabel(label);
}
