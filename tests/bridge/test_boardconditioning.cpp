// Shaping and MIDI for several boards through one pipeline: keys with a
// board's name ("left/A0-Sound") shape that board's connector only, keys
// without one the unnamed board's, as a file written for one board always
// did; each board's filters, gates and MIDI state are its own.
#include "boardevents.h"
#include "conditionjson.h"
#include "conditioning.h"
#include "midioutput.h"
#include "midisink.h"
#include "reports.h"
#include "sensortable.h"
#include "zintoosc.h"

#include <gtest/gtest.h>

#include <map>
#include <ostream>

namespace {

using Clock = Sink::Clock;

Clock::time_point at(int ms)
{
    return Clock::time_point(std::chrono::milliseconds(ms));
}

// The last values sent under each address, and every address in order.
class ValueSink : public Sink
{
public:
    void sensorValues(const Sensor &sensor, const std::vector<float> &values) override
    {
        last[sensor.address] = values;
        sent.push_back(sensor.address);
    }
    std::map<std::string, std::vector<float>> last;
    std::vector<std::string> sent;
};

class MidiRecorder : public MidiOutput
{
public:
    void send(const MidiMessage &message) override { messages.push_back(message); }
    std::vector<MidiMessage> messages;
};

// Boards 0, 1, ... announcing the given names (empty: none), each with a
// sound sensor on A0, through a pipeline shaped by json.
class BoardShaping
{
public:
    BoardShaping(const std::string &json, const std::vector<std::string> &names)
    {
        auto config = std::make_shared<ConditioningConfig>();
        std::string error;
        EXPECT_TRUE(readConditioning(json, *config, error)) << error;
        stage.setConfig(config);
        bridge.setConditioning(&stage);
        for (std::size_t b = 0; b < names.size(); ++b) {
            bridge.handle(boardevents::opened(int(b), "/dev/hidraw" + std::to_string(b)));
            if (!names[b].empty())
                read(int(b), boardNameReport(names[b]), at(0));
            read(int(b), infoReport(1, "Sound", "f"), at(0));
        }
    }

    void read(int board, const Report &bytes, Clock::time_point now)
    {
        bridge.handle(boardevents::read(board, bytes, now));
    }
    void sound(int board, float value, int ms) { read(board, valueReport({{1, 0, value}}), at(ms)); }

    Conditioning stage;
    ValueSink values;
    MidiRecorder midi;
    MidiSink midiSink{midi, stage};
    ZintoOSC bridge{{&values, &midiSink}};
};

struct KeyCase
{
    const char *name;
    const char *json;
    std::vector<std::string> boards; // the names announced
    std::map<std::string, float> expected; // address: the value sent for a raw 1023
};

void PrintTo(const KeyCase &c, std::ostream *os)
{
    *os << c.name;
}

class BoardKeys : public testing::TestWithParam<KeyCase>
{
};

TEST_P(BoardKeys, ShapeTheirBoardOnly)
{
    const KeyCase &c = GetParam();
    BoardShaping shaping(c.json, c.boards);
    for (std::size_t b = 0; b < c.boards.size(); ++b)
        shaping.sound(int(b), 1023, 0);
    std::map<std::string, std::vector<float>> expected;
    for (const auto &[address, value] : c.expected)
        expected[address] = {value};
    EXPECT_EQ(shaping.values.last, expected);
}

#define OUT(high) R"({"channels": {"0": {"out": [0, )" #high "]}}}"

INSTANTIATE_TEST_SUITE_P(
    Table, BoardKeys,
    testing::Values(
        KeyCase{"same_connector_shaped_differently",
                R"({"connectors": {"left/A0-Sound": )" OUT(10) R"(, "right/A0": )" OUT(100) "}}",
                {"left", "right"},
                {{"/zinto/left/A0-Sound", 10}, {"/zinto/right/A0-Sound", 100}}},
        KeyCase{"old_file_one_unnamed_board", R"({"connectors": {"A0-Sound": )" OUT(1) "}}", {""},
                {{"/zinto/A0-Sound", 1}}},
        KeyCase{"keys_without_a_board_leave_named_boards_alone",
                R"({"connectors": {"A0-Sound": )" OUT(1) "}}", {"left", ""},
                {{"/zinto/left/A0-Sound", 1023}, {"/zinto/A0-Sound", 1}}},
        KeyCase{"a_board_not_there_is_kept_unused", R"({"connectors": {"middle/A0-Sound": )" OUT(1) "}}",
                {"left", "right"}, {{"/zinto/left/A0-Sound", 1023}, {"/zinto/right/A0-Sound", 1023}}},
        KeyCase{"a_suffixed_name_has_keys_of_its_own", R"({"connectors": {"left-2/A0-Sound": )" OUT(5) "}}",
                {"left", "left"}, {{"/zinto/left/A0-Sound", 1023}, {"/zinto/left-2/A0-Sound", 5}}}),
    [](const auto &info) { return std::string(info.param.name); });

// A filter on left's A0 never sees right's A0, nor right's rate limit
// left's messages; a heartbeat on one board's connector beats for it alone.
TEST(BoardState, FiltersGatesAndHeartbeatsArePerBoard)
{
    BoardShaping shaping(R"({"connectors": {
        "left/A0-Sound": {"heartbeat": 100, "channels": {"0": {"smooth": {"minCutoff": 1, "beta": 0}}}},
        "right/A0-Sound": {"maxRate": 1, "channels": {"0": {"smooth": {"minCutoff": 1, "beta": 0}}}}}})",
                         {"left", "right"});
    for (int ms = 0; ms < 100; ms += 10) {
        shaping.sound(0, 0, ms);
        shaping.sound(1, 1000, ms + 5);
        EXPECT_EQ(shaping.values.last["/zinto/left/A0-Sound"], std::vector<float>{0}) << ms;
    }
    EXPECT_EQ(shaping.values.last["/zinto/right/A0-Sound"], std::vector<float>{1000});
    const auto count = [&shaping](const std::string &address) {
        return std::count(shaping.values.sent.begin(), shaping.values.sent.end(), address);
    };
    // Every one of the ten reports' ten records completes left's sensor.
    const long leftSent = count("/zinto/left/A0-Sound");
    EXPECT_EQ(leftSent, 100);
    EXPECT_EQ(count("/zinto/right/A0-Sound"), 1) << "one a second";

    shaping.bridge.tick(at(300));
    EXPECT_EQ(count("/zinto/left/A0-Sound"), leftSent + 1) << "left's heartbeat";
    EXPECT_EQ(count("/zinto/right/A0-Sound"), 1);
}

// The same connector on two boards to two controllers, each sending its
// changes only.
TEST(BoardState, MidiPerBoard)
{
    const auto controller = [](int number) {
        return R"({"channels": {"0": {"out": [0, 1], "midi": {"channel": 1, "controller": )" + std::to_string(number)
               + "}}}}";
    };
    BoardShaping shaping(R"({"connectors": {"left/A0-Sound": )" + controller(7) + R"(, "right/A0-Sound": )"
                             + controller(8) + "}}",
                         {"left", "right"});
    shaping.sound(0, 1023, 0);
    shaping.sound(1, 0, 0);
    shaping.sound(0, 1023, 10); // no change: nothing
    shaping.sound(1, 1023, 10);
    const std::vector<MidiMessage> expected{{0xB0, 7, 127}, {0xB0, 8, 0}, {0xB0, 8, 127}};
    EXPECT_EQ(shaping.midi.messages, expected);
}

} // namespace
