/*
 * Checks the way of a conditioning configuration from JSON text or a watched file into the
 * structures the stage uses, and back into JSON. Reading is tested with complete, empty and faulty
 * input, where a failure must name the place and leave the earlier configuration alone. Writing is
 * tested by a round trip through replaceLabelEntry and the readers, and moving entries between
 * boards by comparing keys before and after. The last part drives a ConditionFile with made-up
 * times and time stamps, where polls build on each other and their order counts.
 */
#include "conditionfile.h"
#include "conditionjson.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <ostream>

#include <unistd.h>

namespace {

TEST(ConditionJson, ReadsEveryMember)
{
    const std::string json = R"({
      "connectors": {
        "A0-Sound": {
          "maxRate": 30, "onChange": true, "heartbeat": 500,
          "channels": {
            "0": {"in": [100, 900], "out": [1, 0], "clamp": false, "invert": true,
                  "smooth": {"minCutoff": 0.5, "beta": 0.01, "dCutoff": 2},
                  "deadband": 0.02,
                  "midi": {"channel": 2, "controller": 7, "bits": 14}}
          }
        },
        "I2C2": {"module": "IMU", "channels": {"*": {"out": [0, 1]}, "3": {"midi": {"channel": 10, "note": 36, "velocity": 90}}}},
        "UART-GPS": {}
      },
      "later": "ignored"
    })";
    ConditioningConfig config;
    std::string error;
    // Stops here on failure, as the lookups with at() below would throw on a configuration left
    // empty. The unknown member "later" must not be an error.
    ASSERT_TRUE(readConditioning(json, config, error)) << error;

    const ConnectorConditioning &sound = config.byName.at("A0-Sound");
    EXPECT_EQ(sound.maxRate, 30);
    EXPECT_TRUE(sound.onChange);
    EXPECT_EQ(sound.heartbeatMs, 500);
    // The key "0" is text in JSON but a number in the map.
    const ChannelConditioning &c = sound.channels.at(0);
    EXPECT_TRUE(c.mapped);
    EXPECT_EQ(c.input, (ConditionRange{100, 900}));
    // The order of a range is kept: [1, 0] stays a falling range and is not sorted.
    EXPECT_EQ(c.output, (ConditionRange{1, 0}));
    EXPECT_FALSE(c.clamp);
    EXPECT_TRUE(c.invert);
    ASSERT_TRUE(c.smoothing);
    EXPECT_EQ(c.smoothing->minCutoff, 0.5);
    EXPECT_EQ(c.smoothing->beta, 0.01);
    EXPECT_EQ(c.smoothing->derivativeCutoff, 2);
    EXPECT_EQ(c.deadband, 0.02);
    // "bits": 14 turns into the true here. No velocity was given, so the default of 127 stands.
    EXPECT_EQ(c.midi, (MidiAssignment{MidiAssignment::Kind::Controller, 2, 7, true, 127}));

    // Labels are stored under the sensor number, I2C2 under 13, while names such as "A0-Sound"
    // stay text.
    const ConditioningConfig::LabelEntry &imu = config.byConnector.at(13);
    EXPECT_EQ(imu.module, "IMU");
    ASSERT_TRUE(imu.conditioning.otherChannels);
    EXPECT_TRUE(imu.conditioning.otherChannels->mapped);
    EXPECT_FALSE(imu.conditioning.channel(3)->mapped) << "a channel's own entry replaces \"*\"";
    EXPECT_EQ(imu.conditioning.channel(3)->midi, (MidiAssignment{MidiAssignment::Kind::Note, 10, 36, false, 90}));
    // An empty object still makes an entry; it is not skipped as having nothing to say.
    EXPECT_TRUE(config.byName.count("UART-GPS"));
}

// What the window writes for a label is what the bridge reads: an entry
// through the writer and back, within a configuration whose other members
// stay, under the unnamed board's label and under a named board's.
TEST(ConditionJson, WriterAndReaderAgree)
{
    ConditioningConfig::LabelEntry entry{"IMU", {}};
    // A reference into the entry, so the settings below are what writeLabelEntry(entry) writes.
    ConnectorConditioning &written = entry.conditioning;
    written.onChange = true;
    written.heartbeatMs = 250;
    written.mute = true;
    ChannelConditioning mapped;
    mapped.mapped = true;
    mapped.output = {-1, 1};
    mapped.smoothing = OneEuroFilter::Parameters{0.5, 0.01, 2};
    written.otherChannels = mapped;
    written.channels[0].midi = {MidiAssignment::Kind::Controller, 3, 7, true, 127};
    written.channels[8] = {}; // keeps channel 8 from "*"

    const QJsonObject others = QJsonDocument::fromJson(R"({"connectors": {"A0-Sound": {}}, "later": 1})").object();
    // The unnamed board's label, then a named board's.
    for (const std::string board : {"", "left"}) {
        // Adds the board to the message of a failure, which would otherwise not tell the two
        // rounds apart.
        SCOPED_TRACE(board);
        // Builds a new object and leaves others as it is, so that it can serve both rounds and the
        // comparison further down.
        const QJsonObject configuration = replaceLabelEntry(others, board, 14, writeLabelEntry(entry));
        ConditioningConfig::LabelEntry read;
        std::string error;
        ASSERT_TRUE(readLabelEntry(configuration, board, 14, read, error)) << error;
        // Both sides are compared in their written form, so a member lost in reading would be
        // missing from the left one.
        EXPECT_EQ(writeLabelEntry(read), writeLabelEntry(entry));
        EXPECT_EQ(read.module, "IMU");
        // Channel 5 has no entry of its own and falls back to "*", unlike channel 8 below.
        EXPECT_TRUE(read.conditioning.channel(5)->mapped);
        EXPECT_FALSE(read.conditioning.channel(8)->mapped) << "the empty entry still overrides \"*\"";
        EXPECT_EQ(read.conditioning.channel(0)->midi, written.channels[0].midi);

        ConditioningConfig whole;
        ASSERT_TRUE(readConditioning(configuration, whole, error)) << error;
        EXPECT_TRUE(whole.usesMidi());
        EXPECT_TRUE(whole.find(board, 14, "IMU")->mute);
        // An entry belongs to one board: asking for the same sensor and module under the other
        // board's name must find nothing, in both directions.
        EXPECT_EQ(whole.find(board.empty() ? "left" : "", 14, "IMU"), nullptr) << "the other board's";
        EXPECT_TRUE(whole.byName.count("A0-Sound"));

        // Nothing conditioned: the entry goes, the rest stays.
        EXPECT_EQ(replaceLabelEntry(configuration, board, 14, writeLabelEntry({"IMU", {}})), others);
        // A missing entry is a success, not an error. read still holds the entry from above, so
        // the next check also shows that it is reset and not just left alone.
        EXPECT_TRUE(readLabelEntry(others, board, 14, read, error));
        EXPECT_TRUE(writeLabelEntry(read).isEmpty()) << "no entry reads as an empty one";
    }
}

// One renaming of a board, told by the keys of the entries before and after. A key is
// "board/connector", or the connector alone for the unnamed board, which from and to give as an
// empty string.
struct MoveCase
{
    const char *name;
    std::string from;
    std::string to;
    // Each key's entry has maxRate 1, 2, ... in this order.
    QStringList keys;
    // In sorted order, since QJsonObject returns its keys sorted, not as they were inserted.
    QStringList keysAfter;
    // The maxRate of each entry after, in the order of keysAfter.
    std::vector<int> ratesAfter;
    // Counts entries that changed their key; entries dropped on the way do not count.
    int moved;
};

// GoogleTest prints a parameter through this operator when a case fails.
std::ostream &operator<<(std::ostream &out, const MoveCase &c)
{
    return out << c.name;
}

class ConditionJsonMove : public testing::TestWithParam<MoveCase>
{
};

TEST_P(ConditionJsonMove, MovesTheBoardsEntriesOnly)
{
    const MoveCase &c = GetParam();
    QJsonObject connectors;
    for (int i = 0; i < c.keys.size(); ++i)
        connectors.insert(c.keys[i], QJsonObject{{"maxRate", i + 1}});
    // No case expects -1, so a count that is never written is noticed.
    int moved = -1;
    const QJsonObject result = moveBoardEntries(QJsonObject{{"connectors", connectors}}, c.from, c.to, &moved);
    EXPECT_EQ(moved, c.moved);
    const QJsonObject after = result.value("connectors").toObject();
    std::vector<int> rates;
    for (const QString &key : after.keys())
        rates.push_back(after.value(key).toObject().value("maxRate").toInt());
    // Joined into one string, so a failure shows both lists of keys in readable form.
    EXPECT_EQ(after.keys().join(' ').toStdString(), c.keysAfter.join(' ').toStdString());
    EXPECT_EQ(rates, c.ratesAfter);
    ConditioningConfig read;
    std::string error;
    // The moved keys must still be ones the reader accepts.
    EXPECT_TRUE(readConditioning(result, read, error)) << error;
}

// The rates show where each entry went: in the second case the old second entry sorts first
// afterwards, hence {2, 1}. "leftover/A0" stays because the board name has to end at the slash.
// Entries already under the new name are dropped even where no key clashes: "right/D2" goes
// although only "right/A0" arrives. The same holds for unnaming, where the bare "A1" counts as the
// unnamed board's and gives way.
INSTANTIATE_TEST_SUITE_P(
    Boards, ConditionJsonMove,
    testing::Values(MoveCase{"NamingTheUnnamedBoard", "", "left", {"A0", "A0-Sound", "other/A1"},
                             {"left/A0", "left/A0-Sound", "other/A1"}, {1, 2, 3}, 2},
                    MoveCase{"RenamingLeavesABoardWhoseNameStartsAlike", "left", "right", {"left/A0", "leftover/A0"},
                             {"leftover/A0", "right/A0"}, {2, 1}, 1},
                    MoveCase{"EntriesRestingUnderTheNewNameAreDropped", "left", "right", {"left/A0", "right/D2"},
                             {"right/A0"}, {1}, 1},
                    MoveCase{"UnnamingTakesTheUnnamedBoardsKeys", "left", "", {"A1", "left/A0-Sound"}, {"A0-Sound"},
                             {2}, 1},
                    MoveCase{"NothingToMove", "left", "right", {"A0"}, {"A0"}, {1}, 0},
                    MoveCase{"TheSameName", "left", "left", {"left/A0", "A1"}, {"A1", "left/A0"}, {2, 1}, 0}),
    [](const testing::TestParamInfo<MoveCase> &info) { return std::string(info.param.name); });

TEST(ConditionJson, DefaultsLeaveAChannelUntouched)
{
    ConditioningConfig config;
    std::string error;
    ASSERT_TRUE(readConditioning(R"({"connectors": {"D2-Button": {"channels": {"0": {}}}}})", config, error));
    const ConnectorConditioning &button = config.byName.at("D2-Button");
    EXPECT_FALSE(button.onChange);
    EXPECT_EQ(button.maxRate, 0);
    // The empty object made an entry for channel 0, or at() would throw.
    const ChannelConditioning &c = button.channels.at(0);
    EXPECT_FALSE(c.mapped);
    EXPECT_FALSE(c.smoothing);
    EXPECT_EQ(c.midi.kind, MidiAssignment::Kind::None);
}

TEST(ConditionJson, TakesTheConditioningOfASetUpFile)
{
    ConditioningConfig config;
    std::string error;
    ASSERT_TRUE(readConditioning(R"({"format": "zinto-setup", "version": 1, "connectors": {"A0": "Sound Sensor"},
                                     "conditioning": {"connectors": {"A0": {"module": "Sound"}}}})",
                                 config, error))
        << error;
    // Had the outer "connectors" been read, its "Sound Sensor" would have failed as not being an
    // object.
    EXPECT_TRUE(config.byName.empty()) << "the set-up's own connectors are not conditioning";
    EXPECT_EQ(config.byConnector.at(1).module, "Sound");
}

// The error text is compared in full, so rewording a message in the reader means changing it here
// too.
struct ErrorCase
{
    const char *name;
    const char *json;
    const char *error;
};

void PrintTo(const ErrorCase &c, std::ostream *os)
{
    *os << c.name;
}

class ConditionJsonError : public testing::TestWithParam<ErrorCase>
{
};

// One entry is put in beforehand; it must still be there, and alone, after the failed read. This
// catches a reader that fills the caller's configuration before it has checked the whole text.
TEST_P(ConditionJsonError, NamesThePlaceAndChangesNothing)
{
    ConditioningConfig config;
    config.byName["A1-Light"] = {};
    std::string error;
    EXPECT_FALSE(readConditioning(GetParam().json, config, error));
    EXPECT_EQ(error, GetParam().error);
    EXPECT_EQ(config.byName.size(), 1u);
    EXPECT_TRUE(config.byName.count("A1-Light"));
}

// Wraps the body of channel 0 of "A0-Sound" by joining adjacent string literals, so the argument
// must itself be a literal. Errors from such cases start with "connectors.A0-Sound.channels.0".
#define CH(body) R"({"connectors": {"A0-Sound": {"channels": {"0": )" body "}}}}"

// Some cases pass the simple checks and fail a later one. In "slope_beyond_a_double" both ranges
// are valid alone, but 6e38 / 1e-300 exceeds the largest double, about 1.8e308. A maxRate of 1e-12
// lies within 0 to 1e+06 and is refused as too small, with a message other than that for -1. A
// 14-bit controller ends at 31 because MIDI sends its low half on the controller 32 higher.
INSTANTIATE_TEST_SUITE_P(
    Table, ConditionJsonError,
    testing::Values(
        ErrorCase{"not_json", "{", "not JSON: unterminated object at offset 1"},
        ErrorCase{"not_an_object", "[1]", "not a conditioning configuration: the top level is not an object"},
        ErrorCase{"unknown_connector", R"({"connectors": {"Q7": {}}})",
                  "connectors.Q7: not a connector label (A0, I2C2, ...) or connector name (A0-Sound, I2C-IMU, ...)"},
        ErrorCase{"numbered_i2c_in_a_name", R"({"connectors": {"I2C2-IMU": {}}})",
                  "connectors.I2C2-IMU: not a connector label (A0, I2C2, ...) or connector name (A0-Sound, I2C-IMU, ...)"},
        // Names are matched exactly: this one would never apply.
        ErrorCase{"label_in_lower_case_in_a_name", R"({"connectors": {"a0-Sound": {}}})",
                  "connectors.a0-Sound: not a connector label (A0, I2C2, ...) or connector name (A0-Sound, I2C-IMU, ...)"},
        ErrorCase{"board_name_with_a_blank", R"({"connectors": {"le ft/A0": {}}})",
                  "connectors.le ft/A0: not a board name (1 to 16 of A-Z a-z 0-9 - _) before the slash"},
        ErrorCase{"slash_without_a_board", R"({"connectors": {"/A0-Sound": {}}})",
                  "connectors./A0-Sound: not a board name (1 to 16 of A-Z a-z 0-9 - _) before the slash"},
        ErrorCase{"board_with_an_unknown_connector", R"({"connectors": {"left/Q7": {}}})",
                  "connectors.left/Q7: not a connector label (A0, I2C2, ...) or connector name (A0-Sound, I2C-IMU, ...)"},
        ErrorCase{"connector_not_object", R"({"connectors": {"A0": 3}})", "connectors.A0: must be an object"},
        ErrorCase{"bad_channel_key", R"({"connectors": {"A0-Sound": {"channels": {"x": {}}}}})",
                  "connectors.A0-Sound.channels.x: a channel is \"*\" or a number from 0"},
        ErrorCase{"empty_range", CH(R"({"in": [5, 5]})"),
                  "connectors.A0-Sound.channels.0.in: must be two different numbers from -3.4e38 to 3.4e38"},
        // Values go out as floats: such a range could only send infinities or NaN.
        ErrorCase{"range_beyond_a_float", CH(R"({"out": [-1e308, 1e308]})"),
                  "connectors.A0-Sound.channels.0.out: must be two different numbers from -3.4e38 to 3.4e38"},
        ErrorCase{"slope_beyond_a_double", CH(R"({"in": [0, 1e-300], "out": [-3e38, 3e38]})"),
                  "connectors.A0-Sound.channels.0.in: is too narrow for the output range"},
        ErrorCase{"rate_too_small_to_mean_a_limit", R"({"connectors": {"A0": {"maxRate": 1e-12}}})",
                  "connectors.A0.maxRate: must be 0 (no limit) or 0.001 to 1000000"},
        ErrorCase{"connectors_a_list", R"({"connectors": [{"A0": {}}]})", "connectors: must be an object"},
        ErrorCase{"channels_a_word", R"({"connectors": {"A0-Sound": {"channels": "all"}}})",
                  "connectors.A0-Sound.channels: must be an object"},
        ErrorCase{"module_a_number", R"({"connectors": {"A0": {"module": 5}}})", "connectors.A0.module: must be a string"},
        ErrorCase{"set_up_conditioning_a_list", R"({"format": "zinto-setup", "conditioning": []})",
                  "conditioning: must be an object"},
        ErrorCase{"duplicate_connector", R"({"connectors": {"A0": {}, "A0": {"maxRate": 5}}})",
                  "connectors.A0: given twice"},
        ErrorCase{"duplicate_nested_key", CH(R"({"smooth": {"beta": 1, "beta": 2}})"),
                  "connectors.A0-Sound.channels.0.smooth.beta: given twice"},
        ErrorCase{"range_not_pair", CH(R"({"out": [1]})"), "connectors.A0-Sound.channels.0.out: must be [low, high]"},
        ErrorCase{"clamp_not_bool", CH(R"({"clamp": 1})"), "connectors.A0-Sound.channels.0.clamp: must be true or false"},
        ErrorCase{"mute_not_bool", R"({"connectors": {"A0": {"mute": "yes"}}})", "connectors.A0.mute: must be true or false"},
        ErrorCase{"negative_deadband", CH(R"({"deadband": -1})"),
                  "connectors.A0-Sound.channels.0.deadband: must be 0 to 1e+300"},
        ErrorCase{"zero_cutoff", CH(R"({"smooth": {"minCutoff": 0}})"),
                  "connectors.A0-Sound.channels.0.smooth.minCutoff: must be 1e-06 to 1e+06"},
        ErrorCase{"midi_channel_17", CH(R"({"midi": {"channel": 17, "controller": 1}})"),
                  "connectors.A0-Sound.channels.0.midi.channel: must be 1 to 16"},
        ErrorCase{"midi_neither", CH(R"({"midi": {"channel": 1}})"),
                  "connectors.A0-Sound.channels.0.midi: needs either \"controller\" or \"note\""},
        ErrorCase{"midi_both", CH(R"({"midi": {"controller": 1, "note": 1}})"),
                  "connectors.A0-Sound.channels.0.midi: needs either \"controller\" or \"note\""},
        ErrorCase{"fourteen_bit_above_31", CH(R"({"midi": {"controller": 32, "bits": 14}})"),
                  "connectors.A0-Sound.channels.0.midi.controller: must be 0 to 31"},
        ErrorCase{"bits_10", CH(R"({"midi": {"controller": 1, "bits": 10}})"),
                  "connectors.A0-Sound.channels.0.midi.bits: must be 7 or 14"},
        ErrorCase{"fractional_note", CH(R"({"midi": {"note": 60.5}})"),
                  "connectors.A0-Sound.channels.0.midi.note: must be a whole number"},
        ErrorCase{"negative_rate", R"({"connectors": {"A0": {"maxRate": -1}}})",
                  "connectors.A0.maxRate: must be 0 to 1e+06"}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace

namespace {

// The watched file: versions are told apart by time stamp and size, so each
// write here also sets a time stamp of its own.
class ConditionFileTest : public testing::Test
{
protected:
    // Callers give a different second for each write, so that a new version is seen even if it has
    // the size of the old one.
    void write(const std::string &text, int second)
    {
        // The stream is a temporary and closes at the end of this statement. It has to be closed
        // before the time stamp is set, as a later flush would overwrite the stamp.
        std::ofstream(path, std::ios::trunc) << text;
        std::filesystem::last_write_time(path, std::filesystem::file_time_type(std::chrono::seconds(1000000 + second)));
    }

    // Passes the fixture's own config and error, which last from poll to poll, so a test can see
    // what a failed poll left in place.
    ConditionFile::Change poll(int ms)
    {
        return file.poll(ConditionFile::Clock::time_point(std::chrono::milliseconds(ms)), config, error);
    }

    // The process id keeps test processes running at the same time off each other's file. Declared
    // before file, which is built from it: members are initialised in the order of declaration.
    const std::string path = testing::TempDir() + "conditioning-" + std::to_string(::getpid()) + ".json";
    ConditionFile file{path};
    std::shared_ptr<const ConditioningConfig> config;
    std::string error;

    // Runs after a failed assertion too. Removing a file that does not exist is no error here.
    void TearDown() override { std::filesystem::remove(path); }
};

TEST_F(ConditionFileTest, ReloadsAChangedFileAndKeepsTheLastGoodOne)
{
    using Change = ConditionFile::Change;
    // Nothing has been written yet; starting without the file is reported as a failure.
    EXPECT_EQ(poll(0), Change::Failed) << "missing at first";
    EXPECT_EQ(error, "cannot read " + path + ": No such file or directory");
    EXPECT_EQ(poll(300), Change::None) << "told once";

    write(R"({"connectors": {"A0": {}}})", 1);
    // The last look was at 300 ms. A gap of 100 ms is too short for another look, while the 300 ms
    // gaps used elsewhere are long enough.
    EXPECT_EQ(poll(400), Change::None) << "looked 100 ms ago";
    ASSERT_EQ(poll(600), Change::Loaded);
    // A second owner of the same object. The comparison after the failed load is one of pointers,
    // so it shows that config was not even replaced by an equal copy.
    const auto first = config;
    EXPECT_TRUE(config->byConnector.count(1));
    EXPECT_EQ(poll(900), Change::None) << "unchanged";

    // Cut off in the middle, as a reader might find a file that is still being written.
    write(R"({"connectors": {"A0": )", 2);
    EXPECT_EQ(poll(1200), Change::Failed);
    // The message is the path followed by the reader's own error, so just its start is checked.
    EXPECT_NE(error.find(path + ": not JSON"), std::string::npos) << error;
    EXPECT_EQ(config, first) << "the last good configuration stays";
    EXPECT_EQ(poll(1500), Change::None) << "told once";

    write(R"({"connectors": {"A1": {}}})", 3);
    ASSERT_EQ(poll(1800), Change::Loaded);
    // Label A1 is sensor number 2, which tells this version from the first one with A0 under 1.
    EXPECT_TRUE(config->byConnector.count(2));

    // Reading and parsing a huge file would hold up the reader.
    write(R"({"connectors": {"A2": {}}})" + std::string(1 << 20, ' '), 4);
    // The text is valid JSON, as blanks may follow the object, so nothing but the size can make it
    // fail: 1 << 20 blanks alone fill 1 MiB, and the object comes on top.
    EXPECT_EQ(poll(2100), Change::Failed);
    EXPECT_EQ(error, "cannot read " + path + ": larger than 1 MiB");
}

} // namespace
