/*
 * Checks how the command line becomes bridge options, by calling parseCommandLine directly without
 * starting a bridge process. Accepted argument lists are parsed and flattened by summary() into
 * one string, which is compared with the expected text, so an option that changes by accident
 * shows up as well as the one under test. Refused lists must give exit status 2 and one exact
 * error text. Help and version are checked last, as the requests that end with status 0. A new
 * option needs a place in summary() before the accepted cases can notice it.
 */
#include "commandline.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

// The options as one line, for comparing a whole parse at once.
std::string summary(const BridgeOptions &o)
{
    // The order of the parts is fixed and has nothing to do with the order of the arguments; every
    // expected string in the accepted cases follows it. Optional parts add nothing when unset, so
    // adding one here leaves the other cases' strings as they are.
    std::string s = "to";
    for (const zintoboard::Destination &d : o.destinations)
        s += " " + zintoboard::formatDestination(d) + (d.bundles ? " (bundles)" : "");
    // Printed even when not given: the cases without --ttl expect -1, which lies outside the
    // accepted 0 to 255 and so can't be mistaken for a real value.
    s += " ttl " + std::to_string(o.ttl) + " board '";
    // Commas go between paths only, so two boards read '/dev/hidraw3,/dev/hidraw5' and no board
    // leaves just the quotes.
    for (std::size_t i = 0; i < o.boards.size(); ++i)
        s += (i ? "," : "") + o.boards[i];
    s += "'";
    if (o.list)
        s += " list";
    if (o.status)
        s += " status";
    // A label keeps its board prefix, as in "left/A0"; the split shown here is at the equals sign.
    for (const auto &[label, module] : o.simulate)
        s += " sim " + label + "=" + module;
    if (!o.config.empty())
        s += " config '" + o.config + "'";
    if (o.midi)
        s += " midi";
    if (!o.record.empty())
        s += " record '" + o.record + "'";
    if (!o.setup.empty())
        s += " setup '" + o.setup + "'";
    // Speed and loop show only beside a recording to replay. std::to_string writes six decimals,
    // so --speed 0.5 is expected as 0.500000 and the default as 1.000000.
    if (!o.replay.empty())
        s += " replay '" + o.replay + "' speed " + std::to_string(o.speed) + (o.loop ? " loop" : "");
    // Port 0 is a valid request, so being switched off is told by a negative number and the test
    // must be >= 0, not > 0.
    if (o.oscquery >= 0)
        s += " oscquery " + o.oscqueryListen + ":" + std::to_string(o.oscquery);
    return s + " rate " + std::to_string(o.rate);
}

// One accepted argument list with the whole summary expected from it.
struct GoodCase
{
    // Becomes the last part of the test's name, so it must be unique within the suite and hold
    // only letters, digits and underscores.
    const char *name;
    std::vector<std::string> arguments;
    std::string options;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of the raw
// bytes of the struct.
void PrintTo(const GoodCase &c, std::ostream *os)
{
    *os << c.name;
}

class CommandLineGood : public testing::TestWithParam<GoodCase>
{
};

TEST_P(CommandLineGood, ReadsTheOptions)
{
    // The first element takes the place of argv[0]; the case's own arguments start after it.
    std::vector<std::string> arguments{"ZintoOSC"};
    arguments.insert(arguments.end(), GetParam().arguments.begin(), GetParam().arguments.end());
    const CommandLine result = parseCommandLine(arguments);
    // EXPECT rather than ASSERT: after a refusal the error is printed and the options are still
    // compared.
    EXPECT_FALSE(result.exit) << result.error;
    EXPECT_EQ(summary(result.options), GetParam().options);
}

// In simulate_named_boards a single --simulate is followed by three assignments, and the bare ones
// count as simulated sensors too. Without --simulate a bare argument is refused, as stray_argument
// below shows.
INSTANTIATE_TEST_SUITE_P(
    Forms, CommandLineGood,
    testing::Values(
        GoodCase{"none", {}, "to ttl -1 board '' rate 100"},
        GoodCase{"destinations_in_order",
                 {"--to", "192.168.1.20:9000", "--to=[::1]:9001", "--to", "studio.local:57120"},
                 "to 192.168.1.20:9000 [::1]:9001 studio.local:57120 ttl -1 board '' rate 100"},
        GoodCase{"bundle_destinations_beside_plain_ones",
                 {"--bundle-to", "[::1]:57120", "--to", "127.0.0.1:9000", "--bundle-to=studio.local:7400"},
                 "to 127.0.0.1:9000 [::1]:57120 (bundles) studio.local:7400 (bundles) ttl -1 board '' rate 100"},
        GoodCase{"multicast_with_ttl", {"--to", "239.1.2.3:9000", "--ttl", "4"}, "to 239.1.2.3:9000 ttl 4 board '' rate 100"},
        GoodCase{"board_status", {"--board", "/dev/hidraw3", "--status"}, "to ttl -1 board '/dev/hidraw3' status rate 100"},
        GoodCase{"list", {"--list"}, "to ttl -1 board '' list rate 100"},
        GoodCase{"config_and_midi", {"--config", "knobs.json", "--midi"},
                 "to ttl -1 board '' config 'knobs.json' midi rate 100"},
        GoodCase{"simulate_twice_with_rate",
                 {"--simulate", "A0=Sound Sensor", "--simulate", "I2C1=IMU 9DOF", "--rate", "500"},
                 "to ttl -1 board '' sim A0=Sound Sensor sim I2C1=IMU 9DOF rate 500"},
        GoodCase{"two_boards", {"--board", "/dev/hidraw3", "--board", "/dev/hidraw5"},
                 "to ttl -1 board '/dev/hidraw3,/dev/hidraw5' rate 100"},
        GoodCase{"simulate_named_boards", {"--simulate", "left/A0=Sound Sensor", "right/A0=Sound Sensor", "D2=Button"},
                 "to ttl -1 board '' sim left/A0=Sound Sensor sim right/A0=Sound Sensor sim D2=Button rate 100"},
        GoodCase{"record_with_setup", {"--record", "take.zrec", "--setup", "stage.zinto"},
                 "to ttl -1 board '' record 'take.zrec' setup 'stage.zinto' rate 100"},
        GoodCase{"replay_looped_slower", {"--replay", "take.zrec", "--loop", "--speed", "0.5"},
                 "to ttl -1 board '' replay 'take.zrec' speed 0.500000 loop rate 100"},
        GoodCase{"record_two_boards", {"--board", "/dev/hidraw0", "--board", "/dev/hidraw1", "--record", "a.zrec"},
                 "to ttl -1 board '/dev/hidraw0,/dev/hidraw1' record 'a.zrec' rate 100"},
        GoodCase{"oscquery_on_local_host", {"--oscquery", "5678"}, "to ttl -1 board '' oscquery 127.0.0.1:5678 rate 100"},
        GoodCase{"oscquery_any_port_every_network", {"--oscquery-listen", "0.0.0.0", "--oscquery", "0"},
                 "to ttl -1 board '' oscquery 0.0.0.0:0 rate 100"},
        GoodCase{"replay_recorded_again", {"--replay", "take.zrec", "--record", "again.zrec"},
                 "to ttl -1 board '' record 'again.zrec' replay 'take.zrec' speed 1.000000 rate 100"}),
    [](const testing::TestParamInfo<GoodCase> &info) { return std::string(info.param.name); });

// One refused argument list; the error is written without the "ZintoOSC: " prefix, which the test
// adds.
struct BadCase
{
    const char *name;
    std::vector<std::string> arguments;
    std::string error;
};

void PrintTo(const BadCase &c, std::ostream *os)
{
    *os << c.name;
}

class CommandLineBad : public testing::TestWithParam<BadCase>
{
};

TEST_P(CommandLineBad, OneLineNamingItAndStatus2)
{
    std::vector<std::string> arguments{"ZintoOSC"};
    arguments.insert(arguments.end(), GetParam().arguments.begin(), GetParam().arguments.end());
    const CommandLine result = parseCommandLine(arguments);
    EXPECT_TRUE(result.exit);
    EXPECT_EQ(result.exitStatus, 2);
    // Compared whole, so the text must have no line break at its end.
    EXPECT_EQ(result.error, "ZintoOSC: " + GetParam().error);
    // Nothing may be meant for standard output when the arguments are refused.
    EXPECT_EQ(result.output, "");
}

// Numeric limits are tried just outside the range: 65536 for a port, 256 for the ttl, 0 for the
// rate. "nan" has its own case because it compares false with both limits, so a check for too low
// or too high alone would let it through.
INSTANTIATE_TEST_SUITE_P(
    Forms, CommandLineBad,
    testing::Values(
        BadCase{"unknown_option", {"--port", "9000"}, "Unknown option 'port'."},
        BadCase{"to_without_value", {"--to"}, "Missing value after '--to'."},
        BadCase{"destination_without_port", {"--to", "studio"}, "destination \"studio\": no port (expected HOST:PORT)"},
        BadCase{"second_destination_bad", {"--to", "127.0.0.1:9000", "--to", "::1:9000"},
                "destination \"::1:9000\": put an IPv6 address in brackets, as in [::1]:9000"},
        BadCase{"bundle_to_without_value", {"--bundle-to"}, "Missing value after '--bundle-to'."},
        BadCase{"oscquery_port_too_high", {"--oscquery", "65536"}, "bad --oscquery \"65536\" (expected a port, 0 to 65535)"},
        BadCase{"oscquery_port_not_a_number", {"--oscquery", "http"}, "bad --oscquery \"http\" (expected a port, 0 to 65535)"},
        BadCase{"oscquery_listen_not_an_address", {"--oscquery", "0", "--oscquery-listen", "stage"},
                "bad --oscquery-listen \"stage\" (expected an IP address)"},
        BadCase{"oscquery_listen_alone", {"--oscquery-listen", "0.0.0.0"},
                "--oscquery-listen applies only to the OSCQuery server (--oscquery)"},
        BadCase{"bundle_destination_without_port", {"--bundle-to", "studio"},
                "destination \"studio\": no port (expected HOST:PORT)"},
        BadCase{"bundle_destination_port_zero", {"--bundle-to", "[::1]:0"},
                "destination \"[::1]:0\": bad port \"0\" (expected 1 to 65535)"},
        BadCase{"same_destination_both_ways", {"--bundle-to", "127.0.0.1:9000", "--to", "127.0.0.1:9000"},
                "destination 127.0.0.1:9000 is given to both --to and --bundle-to"},
        BadCase{"ttl_too_big", {"--ttl", "256"}, "bad --ttl \"256\" (expected 0 to 255)"},
        BadCase{"ttl_not_a_number", {"--ttl", "two"}, "bad --ttl \"two\" (expected 0 to 255)"},
        BadCase{"stray_argument", {"9000"}, "unexpected argument \"9000\""},
        BadCase{"simulate_without_module", {"--simulate", "A0"},
                "bad --simulate \"A0\" (expected LABEL=MODULE, as in \"A0=Sound Sensor\")"},
        BadCase{"rate_without_simulate", {"--rate", "200"}, "--rate applies only to a simulated board (--simulate)"},
        BadCase{"rate_zero", {"--simulate", "A0=Sound Sensor", "--rate", "0"}, "bad --rate \"0\" (expected 1 to 1000)"},
        BadCase{"board_empty", {"--board", ""}, "--board needs a path"},
        BadCase{"config_empty", {"--config="}, "--config needs a file"},
        BadCase{"board_and_simulate", {"--board", "/dev/hidraw0", "--simulate", "A0=Sound Sensor"},
                "--board and --simulate exclude each other"},
        BadCase{"simulate_bad_board_name", {"--simulate", "left hand/A0=Sound Sensor"},
                "bad board name \"left hand\" in --simulate \"left hand/A0=Sound Sensor\" (expected 1 to 16 "
                "characters of A-Z, a-z, 0-9, \"-\" and \"_\")"},
        BadCase{"simulate_empty_board_name", {"--simulate", "/A0=Sound Sensor"},
                "bad board name \"\" in --simulate \"/A0=Sound Sensor\" (expected 1 to 16 "
                "characters of A-Z, a-z, 0-9, \"-\" and \"_\")"},
        BadCase{"record_empty", {"--record="}, "--record needs a file"},
        BadCase{"replay_and_simulate", {"--replay", "take.zrec", "--simulate", "A0=Sound Sensor"},
                "--replay excludes --board and --simulate"},
        BadCase{"loop_without_replay", {"--loop"}, "--loop applies only to a recording (--replay)"},
        BadCase{"speed_zero", {"--replay", "take.zrec", "--speed", "0"}, "bad --speed \"0\" (expected 0.01 to 100)"},
        BadCase{"speed_nan", {"--replay", "take.zrec", "--speed", "nan"}, "bad --speed \"nan\" (expected 0.01 to 100)"},
        BadCase{"setup_without_record", {"--setup", "stage.zinto"}, "--setup applies only to a recording (--record)"}),
    [](const testing::TestParamInfo<BadCase> &info) { return std::string(info.param.name); });

TEST(CommandLine, HelpAndVersionEndWithStatus0)
{
    const CommandLine help = parseCommandLine({"ZintoOSC", "--help"});
    EXPECT_TRUE(help.exit);
    EXPECT_EQ(help.exitStatus, 0);
    // Each option is looked for together with its value's placeholder, anywhere in the text, so
    // the help's layout and wording can change freely.
    for (const char *option : {"--to <HOST:PORT>", "--ttl <N>", "--board <PATH>", "--list", "--status",
                               "--simulate <LABEL=MODULE>", "--rate <HZ>", "--config <FILE>", "--midi", "--record <FILE>",
                               "--replay <FILE>", "--loop", "--speed <F>", "--setup <FILE>"})
        EXPECT_NE(help.output.find(option), std::string::npos) << option;

    const CommandLine version = parseCommandLine({"ZintoOSC", "--version"});
    EXPECT_TRUE(version.exit);
    EXPECT_EQ(version.exitStatus, 0);
    // rfind with position 0 matches only at the very start, so this checks the prefix and leaves
    // the version number open.
    EXPECT_EQ(version.output.rfind("ZintoOSC ", 0), 0u);
}

} // namespace
