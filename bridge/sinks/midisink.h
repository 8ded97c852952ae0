#pragma once

#include "conditioning.h"
#include "connectors.h"
#include "sink.h"

#include <array>
#include <map>
#include <string>
#include <vector>

class MidiOutput;

// Turns conditioned values into MIDI: per assigned channel a control change
// (14-bit ones as controller n, most significant 7 bits, then n + 32, least
// significant 7 bits) or a note on/off. Only changes go out: a value that
// gives the same controller value or note state as the last one sends nothing.
// The assignments come from the conditioning stage, per board and sensor,
// and so does what was sent last.
class MidiSink : public Sink
{
public:
    MidiSink(MidiOutput &output, const Conditioning &conditioning);

    void sensorValues(const Sensor &sensor, const std::vector<float> &values) override;
    // The board's name is empty for the unnamed board.
    void send(int sensor, const std::vector<MidiRoute> &routes, const std::vector<float> &values,
              const std::string &board = std::string());

private:
    struct Sent
    {
        MidiAssignment assignment;
        int value = -1; // controller value, or 1/0 for a note on/off
    };

    void sendController(Sent &sent, const MidiRoute &route, float value);
    void sendNote(Sent &sent, const MidiRoute &route, float value);

    MidiOutput &output;
    const Conditioning &conditioning;
    // By board name, then sensor ID.
    std::map<std::string, std::array<std::vector<Sent>, zintoboard::connectorCount>> sent;
};
