/*
 * Checks how a channel value becomes a controller value, and which messages a sink sends for
 * successive sets of values. The table test calls the scaling function alone. The sink tests pass
 * routes and values paired by position and compare everything recorded, in order. What a send
 * yields depends on the sends before it, so their sequence within a test matters.
 */
#include "midioutput.h"
#include "midisink.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

namespace {

class Recorder : public MidiOutput
{
public:
    void send(const MidiMessage &message) override { messages.push_back(message); }
    std::vector<MidiMessage> messages;
};

struct ValueCase
{
    const char *name;
    double value;
    ConditionRange range;
    bool fourteenBit;
    int expected;
};

// GoogleTest finds this overload by argument-dependent lookup and prints a case by its name
// instead of its raw bytes.
void PrintTo(const ValueCase &c, std::ostream *os)
{
    *os << c.name;
}

class ControllerValue : public testing::TestWithParam<ValueCase>
{
};

TEST_P(ControllerValue, ScalesRoundsAndClamps)
{
    const ValueCase &c = GetParam();
    EXPECT_EQ(controllerValue(c.value, c.range, c.fourteenBit), c.expected);
}

// Halves round up: 0.5 × 127 = 63.5 gives 64. In the falling range 0 is the far end, so it gives
// 127.
INSTANTIATE_TEST_SUITE_P(Table, ControllerValue,
                         testing::Values(ValueCase{"bottom", 0, {0, 1}, false, 0},
                                         ValueCase{"top_7", 1, {0, 1}, false, 127},
                                         ValueCase{"top_14", 1, {0, 1}, true, 16383},
                                         ValueCase{"middle_rounds", 0.5, {0, 1}, false, 64},
                                         ValueCase{"analog_range", 1023, {0, 1023}, true, 16383},
                                         ValueCase{"above_clamps", 7, {0, 1}, false, 127},
                                         ValueCase{"below_clamps", -7, {0, 1}, true, 0},
                                         ValueCase{"falling_range", 0, {1, 0}, false, 127},
                                         ValueCase{"nan_is_bottom", std::nan(""), {0, 1}, false, 0}),
                         [](const auto &info) { return std::string(info.param.name); });

MidiRoute controller(int channel, int number, bool fourteenBit, ConditionRange range = {0, 1})
{
    return {{MidiAssignment::Kind::Controller, channel, number, fourteenBit, 127}, range};
}

MidiRoute note(int channel, int number, int velocity)
{
    return {{MidiAssignment::Kind::Note, channel, number, false, velocity}, {0, 1}};
}

TEST(MidiSink, SendsControllersAndNotesOnChangeOnly)
{
    Recorder recorder;
    Conditioning stage;
    MidiSink sink(recorder, stage);
    // Channel 16 shows up as 0xBF, because the status byte holds the channel less one. The empty
    // third route yields no message, though its value changes with the first three sends.
    const std::vector<MidiRoute> routes{controller(1, 7, false), controller(16, 1, true), {}, note(10, 36, 100)};
    sink.send(5, routes, {0.5f, 1.0f, 0.3f, 0.0f});
    sink.send(5, routes, {0.5f, 0.5f, 0.9f, 1.0f});
    // 0.5001 × 127 is about 63.51, which rounds to the 64 already sent.
    sink.send(5, routes, {0.5001f, 0.5f, 0.1f, 1.0f});
    sink.send(5, routes, {0.0f, 0.5f, 0.1f, 0.0f});
    const std::vector<MidiMessage> expected{
        {0xB0, 7, 64},
        {0xBF, 1, 127}, {0xBF, 33, 127}, // 16383: 127, 127
        // no note off for a note never on
        {0xBF, 1, 64}, {0xBF, 33, 0}, // 0.5 → 8192
        {0x99, 36, 100},
        // 0.5001 gives 64 again, nothing else changed
        {0xB0, 7, 0},
        {0x89, 36, 0},
    };
    EXPECT_EQ(recorder.messages, expected);
}

TEST(MidiSink, ChangedAssignmentEndsItsNoteAndSendsAfresh)
{
    Recorder recorder;
    Conditioning stage;
    MidiSink sink(recorder, stage);
    // Sensor and value stay the same through all three sends, so each message after the first
    // comes from the changed route alone. The old note's off precedes whatever the new route
    // sends.
    sink.send(5, {note(1, 60, 127)}, {1.0f});
    sink.send(5, {note(1, 62, 127)}, {1.0f});
    sink.send(5, {controller(1, 7, false)}, {1.0f});
    const std::vector<MidiMessage> expected{{0x90, 60, 127}, {0x80, 60, 0}, {0x90, 62, 127}, {0x80, 62, 0},
                                            {0xB0, 7, 127}};
    EXPECT_EQ(recorder.messages, expected);
}

} // namespace
