/*
 * Keeps names, addresses and latest values by sensor ID. An announcement sizes a slot's values and
 * builds its address; until then its values are refused. Naming the board rebuilds the addresses
 * already built.
 */
#include "sensortable.h"

#include "oscaddress.h"

SensorTable::SensorTable()
{
    for (std::size_t s = 0; s < slots.size(); ++s)
        slots[s].id = int(s) + 1;
}

bool SensorTable::announce(int sensor, const std::string &name, const std::string &types)
{
    Sensor &slot = slots[std::size_t(sensor - 1)];
    bool changed = false;
    // Only the number of types counts: other letters of the same length leave the values as they
    // are.
    if (slot.values.size() != types.size()) {
        slot.values.assign(types.size(), 0.0f);
        changed = true;
    }
    // An empty address marks a slot not announced yet, so a first announcement with an empty name
    // still gets one.
    if (slot.name != name || slot.address.empty()) {
        slot.name = name;
        slot.connectorName = zintoboard::connectorName(sensor, name);
        address(slot);
        changed = true;
    }
    return changed;
}

bool SensorTable::store(int sensor, int valueID, float value)
{
    std::vector<float> &values = slots[std::size_t(sensor - 1)].values;
    // Also drops every value of a sensor not announced yet (size 0).
    if (std::size_t(valueID) >= values.size())
        return false;
    values[std::size_t(valueID)] = value;
    return std::size_t(valueID) == values.size() - 1;
}

bool SensorTable::nameBoard(const std::string &board)
{
    // All slots carry the same board name, so the first answers for the table.
    if (slots.front().board == board)
        return false;
    for (Sensor &slot : slots) {
        slot.board = board;
        if (!slot.address.empty())
            address(slot);
    }
    return true;
}

// Built once per announcement or name, not per message.
void SensorTable::address(Sensor &slot)
{
    slot.address = zintoboard::oscAddress(slot.connectorName, slot.board);
}
