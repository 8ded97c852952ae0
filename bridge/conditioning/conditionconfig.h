#pragma once

#include "conditionfilter.h"
#include "conditionrange.h"

#include <map>
#include <optional>
#include <string>

// What a channel sends to MIDI: a controller (7-bit, or 14-bit as
// controller n with n + 32) or, for on/off inputs, a note.
struct MidiAssignment
{
    enum class Kind { None, Controller, Note };

    Kind kind = Kind::None;
    int channel = 1; // 1 to 16
    int number = 0;  // controller or note number
    bool fourteenBit = false;
    int velocity = 127; // notes

    bool operator==(const MidiAssignment &other) const;
};

// One channel's conditioning: mapping (when mapped), smoothing (when set),
// the deadband for sending on change, and its MIDI assignment.
struct ChannelConditioning
{
    bool mapped = false;
    std::optional<ConditionRange> input; // unset: the module kind's range
    ConditionRange output{0.0, 1.0};
    bool clamp = true;
    bool invert = false;
    std::optional<OneEuroFilter::Parameters> smoothing;
    double deadband = 0.0;
    MidiAssignment midi;
};

// One connector's conditioning.
struct ConnectorConditioning
{
    std::map<int, ChannelConditioning> channels;
    // For channels without an entry of their own.
    std::optional<ChannelConditioning> otherChannels;
    bool onChange = false;
    int heartbeatMs = 0;
    double maxRate = 0.0;
    // Sends nothing, neither OSC nor MIDI, while the board stays as it is.
    bool mute = false;

    // Null when the channel has no conditioning.
    const ChannelConditioning *channel(int c) const;
    // Whether any channel is assigned to MIDI.
    bool usesMidi() const;
};

// One board's conditioning. A connector is found by its label and module (one
// connector), else by its connector name as in the OSC address (any I2C
// connector for "I2C-IMU").
struct BoardConditioning
{
    struct LabelEntry
    {
        std::string module; // short name; empty: whatever module is announced
        ConnectorConditioning conditioning;
    };

    std::map<int, LabelEntry> byConnector; // sensor ID 1 to 16
    std::map<std::string, ConnectorConditioning> byName;

    bool empty() const { return byConnector.empty() && byName.empty(); }
    // Whether any entry, for whatever module, assigns a channel to MIDI.
    bool usesMidi() const;
    // The conditioning of a sensor that announced the given short name, or null.
    const ConnectorConditioning *find(int sensor, const std::string &name) const;
};

// The whole configuration: the unnamed board's entries (keys "A0",
// "A0-Sound"), which are all a file written for one board has, and each
// named board's (keys "left/A0", "left/A0-Sound"). Entries of a board that
// is not there are kept and unused.
struct ConditioningConfig : BoardConditioning
{
    std::map<std::string, BoardConditioning> boards; // by name; never ""

    bool empty() const;
    bool usesMidi() const;
    using BoardConditioning::find;
    // The conditioning of a sensor of the board (empty: the unnamed one).
    const ConnectorConditioning *find(const std::string &board, int sensor, const std::string &name) const;
};

// The range a module kind's channel reports in, the input range of a mapping
// unless the configuration gives one: analog 0 to 1023, digital 0 to 1, the
// ultrasonic ranger 0 to 500 cm, the accelerometer ±1.5 g, the inertial
// unit ±16 g, ±2000 °/s and ±1200 µT, the GPS its time and coordinates.
ConditionRange defaultInputRange(int sensor, const std::string &name, int channel);

// "A0" to "A3", "D2" to "D8", "I2C1" to "I2C4", "UART" for sensor IDs 1 to 16.
std::string connectorLabel(int sensor);
// The sensor ID of a label above, or 0.
int sensorForLabel(const std::string &label);
