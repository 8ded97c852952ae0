#pragma once

#include "connectors.h"

#include <array>
#include <string>
#include <vector>

// One sensor's slot: what its last info report announced and the latest
// value of each channel.
struct Sensor
{
    int id = 0;                // 1 to 16, the connector number
    std::string board;         // the board's name on this bridge; empty: unnamed
    std::string name;          // as announced
    std::string connectorName; // "A0-Sound"
    std::string address;       // "/zinto/A0-Sound", "/zinto/left/A0-Sound"
    std::vector<float> values; // one per announced channel
};

// The sensor table of one board: one slot per sensor ID 1 to 16. Slots are
// never emptied: names and channel counts announced before a reconnect stay
// in force until the board announces again.
class SensorTable
{
public:
    SensorTable();

    // An info report; true when it changed the slot's name or channel count.
    // A new channel count resets the values to 0.0, the same count keeps them.
    bool announce(int sensor, const std::string &name, const std::string &types);
    // One value record; true when it was the sensor's last channel, so that
    // the sensor's values go out. Values of sensors not announced and value
    // IDs beyond the channel count are dropped.
    bool store(int sensor, int valueID, float value);
    // The board's name (empty: none), which every address carries; true
    // when it changed, and with it the addresses of the announced sensors.
    bool nameBoard(const std::string &board);
    const std::string &board() const { return slots.front().board; }

    const Sensor &sensor(int id) const { return slots[std::size_t(id - 1)]; }

private:
    static void address(Sensor &slot);

    std::array<Sensor, zintoboard::connectorCount> slots;
};
