// The bridge program with a simulated board (--simulate), its OSC received
// on a real UDP socket: each connector's address and channel count, values
// in each module's range. The bridge sends to a port of the test's own
// (--to, --bundle-to), so other programs on 9876 do not matter.
#include "udpreceiver.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <map>
#include <set>

namespace {

// A bridge process; killed when it goes out of scope.
class Bridge
{
public:
    explicit Bridge(const std::vector<std::string> &arguments)
    {
        // Carries the child's standard error to the test. If the pipe cannot be made, pid and
        // errFd keep their -1 and the destructor has nothing to do.
        int err[2];
        if (::pipe(err) != 0)
            return;
        pid = ::fork();
        if (pid == 0) {
            ::dup2(err[1], STDERR_FILENO);
            ::close(err[0]);
            ::close(err[1]);
            // Keeps the bridge's standard output out of the test's own.
            const int devnull = ::open("/dev/null", O_WRONLY);
            ::dup2(devnull, STDOUT_FILENO);
            // execv wants the program's own name first and pointers to non-const characters. The
            // strings belong to arguments, which outlives the call.
            std::vector<char *> argv{const_cast<char *>(ZINTOOSC_BINARY)};
            for (const std::string &a : arguments)
                argv.push_back(const_cast<char *>(a.c_str()));
            // execv finds the end of the list by this null pointer. It returns only on failure,
            // and then the child must leave through _exit, so that it does not run on as a second
            // copy of the test program.
            argv.push_back(nullptr);
            ::execv(ZINTOOSC_BINARY, argv.data());
            ::_exit(127);
        }
        ::close(err[1]);
        // The parent has closed its copy of the write end, so reading reaches end of file once the
        // bridge is gone instead of waiting for a writer.
        errFd = err[0];
    }

    ~Bridge()
    {
        // A process already collected by waitpid must not be signalled: its number may by then
        // belong to another process. After the kill, waitpid clears away the zombie.
        if (pid > 0 && !exited) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
        if (errFd >= 0)
            ::close(errFd);
    }

    // The exit status once it ended by itself within timeoutMs, and what it
    // wrote on standard error; -1 while it still runs.
    int waitForExit(int timeoutMs, std::string &stderrText)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        int status = 0;
        while (std::chrono::steady_clock::now() < until) {
            // WNOHANG returns at once while the bridge runs, so the loop looks every 10 ms and an
            // early end is noticed without waiting out the whole timeout.
            if (::waitpid(pid, &status, WNOHANG) == pid) {
                exited = true;
                break;
            }
            ::usleep(10000);
        }
        char chunk[512];
        ssize_t n;
        // The zero timeout in poll keeps read from blocking when a running bridge has written
        // nothing more. After its end poll still reports the pipe, and read returning 0 ends the
        // loop.
        pollfd readable{errFd, POLLIN, 0};
        while (::poll(&readable, 1, 0) == 1 && (n = ::read(errFd, chunk, sizeof chunk)) > 0)
            stderrText.append(chunk, std::size_t(n));
        // An end by a signal gives -1 too, since there is no exit status to return.
        return exited && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t pid = -1;
    int errFd = -1;
    // Set once waitpid has collected the process; the destructor then leaves pid alone.
    bool exited = false;
};

using Check = std::function<void(const std::vector<float> &)>;

// Both bounds are allowed values.
void within(const std::vector<float> &values, float low, float high)
{
    for (float v : values) {
        EXPECT_GE(v, low);
        EXPECT_LE(v, high);
    }
}

void whole(const std::vector<float> &values)
{
    for (float v : values)
        EXPECT_EQ(v, std::floor(v));
}

// Euclidean length of the three values from first on. The vector must hold at least first + 3
// values; the test asserts the channel count before it runs a check.
float length(const std::vector<float> &v, std::size_t first)
{
    return std::sqrt(v[first] * v[first] + v[first + 1] * v[first + 1] + v[first + 2] * v[first + 2]);
}

struct Expected
{
    std::string address;
    std::size_t channels;
    Check check;
};

const Check analog = [](const std::vector<float> &v) {
    within(v, 0, 1023);
    whole(v);
};
const Check digital = [](const std::vector<float> &v) {
    within(v, 0, 1);
    whole(v);
};
const Check ranger = [](const std::vector<float> &v) {
    within(v, 2, 400);
    whole(v);
};
// The bounds are about -1.52 and 1.48, not symmetric. The length has to stay near 1 however the
// values are split over the three axes.
const Check accelerometer = [](const std::vector<float> &v) {
    within(v, -32 / 21.0f, 31 / 21.0f);
    EXPECT_NEAR(length(v, 0), 1.0, 0.15);
};
// Nine channels in three groups of three: 0 to 2 and 6 to 8 are checked by their length, 3 to 5
// only by their range.
const Check imu = [](const std::vector<float> &v) {
    EXPECT_NEAR(length(v, 0), 1.0, 0.05) << "acceleration in g";
    within({v[3], v[4], v[5]}, -250, 250);
    EXPECT_NEAR(length(v, 6), 47.4, 3) << "earth's field in microtesla";
};
// The time is one number: 123456 is 12:34:56, and its remainder by 100 gives the seconds, 56. A
// float holds whole numbers of this size exactly, so comparing with floor is sound.
const Check gps = [](const std::vector<float> &v) {
    EXPECT_GE(v[0], 0);
    EXPECT_LT(v[0], 240000);
    EXPECT_EQ(v[0], std::floor(v[0])) << "hhmmss";
    EXPECT_LT(std::fmod(v[0], 100.0f), 60) << "seconds";
    EXPECT_NEAR(v[1], 4807.04, 0.05) << "latitude ddmm.mmmm";
    EXPECT_NEAR(v[2], 1131.0, 0.05) << "longitude dddmm.mmmm";
};

struct BridgeCase
{
    const char *name;
    std::vector<std::string> arguments;
    std::vector<Expected> expected;
};

void PrintTo(const BridgeCase &c, std::ostream *os)
{
    *os << c.name;
}

// The addresses differ from the arguments: I2C1 and I2C2 both appear as I2C without their number,
// and the space in "US Ranger" becomes an underscore.
const BridgeCase bridgeCases[] = {
    // As the README has it: the pairs after one --simulate.
    {"sound_button_accelerometer",
     {"--simulate", "A0=Sound Sensor", "D2=Button", "I2C1=3-Axis Digital Accelerometer (1.5g)"},
     {{"/zinto/A0-Sound", 1, analog},
      {"/zinto/D2-Button", 1, digital},
      {"/zinto/I2C-Accelerometer", 3, accelerometer}}},
    // The same datagrams with the OSCQuery server running beside.
    {"sound_button_accelerometer_with_oscquery",
     {"--oscquery", "0", "--simulate", "A0=Sound Sensor", "D2=Button", "I2C1=3-Axis Digital Accelerometer (1.5g)"},
     {{"/zinto/A0-Sound", 1, analog},
      {"/zinto/D2-Button", 1, digital},
      {"/zinto/I2C-Accelerometer", 3, accelerometer}}},
    {"ranger_imu_gps_at_200",
     {"--simulate", "D4=Ultrasonic Ranger", "--simulate", "I2C2=IMU 9DOF", "--simulate", "UART=GPS", "--rate", "200"},
     {{"/zinto/D4-US_Ranger", 1, ranger}, {"/zinto/I2C-IMU", 9, imu}, {"/zinto/UART-GPS", 3, gps}}},
    // Two named boards, each under its own name; nothing under the addresses of an unnamed one.
    {"two_named_boards",
     {"--simulate", "left/A0=Sound Sensor", "right/A0=Sound Sensor", "right/D2=Button", "left/UART=GPS"},
     {{"/zinto/left/A0-Sound", 1, analog},
      {"/zinto/left/UART-GPS", 3, gps},
      {"/zinto/right/A0-Sound", 1, analog},
      {"/zinto/right/D2-Button", 1, digital}}},
};

class SimulatedBridge : public testing::TestWithParam<BridgeCase>
{
};

TEST_P(SimulatedBridge, SendsEveryConnectorsValues)
{
    const BridgeCase &c = GetParam();
    UdpReceiver receiver;
    ASSERT_TRUE(receiver.isBound());
    // The receiver is bound before the bridge starts, so its port is known here and the first
    // datagrams wait in the socket.
    std::vector<std::string> arguments{"--to", "127.0.0.1:" + std::to_string(receiver.port())};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    Bridge bridge(arguments);

    // Names come with the first info burst after half a second, the GPS
    // once a second: three seconds hold plenty of every message.
    std::map<std::string, std::vector<std::vector<float>>> received;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (std::chrono::steady_clock::now() < until) {
        // The short wait lets the loop look at its deadline again even when nothing arrives.
        const auto datagram = receiver.receive(200);
        if (!datagram)
            continue;
        const auto message = parseOsc(*datagram);
        ASSERT_TRUE(message && !message->otherArguments) << "not an OSC message of floats";
        received[message->address].push_back(message->floats);
    }
    std::string errors;
    EXPECT_EQ(bridge.waitForExit(0, errors), -1) << "the bridge ended: " << errors;

    std::set<std::string> addresses;
    for (const Expected &e : c.expected) {
        SCOPED_TRACE(e.address);
        addresses.insert(e.address);
        // The index operator adds an empty list for an address that never came, which the next
        // assertion then reports.
        const auto &messages = received[e.address];
        ASSERT_FALSE(messages.empty());
        // Compares whole messages, so one moving channel is enough to make a message of several
        // channels count as different.
        std::set<std::vector<float>> distinct;
        for (const auto &values : messages) {
            ASSERT_EQ(values.size(), e.channels);
            e.check(values);
            distinct.insert(values);
        }
        // A single message cannot show movement, as may happen with the slow GPS.
        if (messages.size() > 1) {
            EXPECT_GT(distinct.size(), 1u) << "the values do not move";
        }
    }
    // Catches messages beyond the expected ones, such as a named board's values sent under an
    // address without its name.
    for (const auto &entry : received)
        EXPECT_TRUE(addresses.count(entry.first)) << "unexpected address " << entry.first;
}

// To a bundle destination every datagram is a bundle of whole messages,
// time-tagged by the wall clock as the reports were read, in order.
TEST(SimulatedBridgeBundles, EachReportInABundleTaggedWithItsReadTime)
{
    UdpReceiver receiver;
    ASSERT_TRUE(receiver.isBound());
    // Taken before the bridge starts, so that it is a lower bound for every time tag; the arrival
    // of each datagram is the upper one.
    const auto started = std::chrono::system_clock::now();
    Bridge bridge({"--bundle-to", "127.0.0.1:" + std::to_string(receiver.port()), "--simulate", "A0=Sound Sensor",
                   "I2C1=IMU 9DOF", "--rate", "500"});
    const std::map<std::string, std::size_t> channels = {{"/zinto/A0-Sound", 1}, {"/zinto/I2C-IMU", 9}};
    std::map<std::string, int> received;
    std::uint64_t lastTag = 0;
    int bundles = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(2500);
    while (std::chrono::steady_clock::now() < until) {
        const auto datagram = receiver.receive(200);
        if (!datagram)
            continue;
        const auto arrived = std::chrono::system_clock::now();
        const auto packet = readOscPacket(*datagram);
        ASSERT_TRUE(packet && packet->bundle) << "not an OSC bundle";
        ASSERT_FALSE(packet->messages.empty());
        ++bundles;
        const auto tagged = fromTimeTag(packet->timeTag);
        EXPECT_GE(tagged, started);
        EXPECT_LE(tagged, arrived);
        // Equal tags pass, as two reports may be read at the same moment; only a step back fails.
        EXPECT_GE(packet->timeTag, lastTag) << "a report read before the one sent earlier";
        lastTag = packet->timeTag;
        for (const OscMessage &message : packet->messages) {
            // Must come before the lookup with at, which throws for an unknown address.
            ASSERT_TRUE(channels.count(message.address)) << message.address;
            EXPECT_EQ(message.floats.size(), channels.at(message.address));
            ++received[message.address];
        }
    }
    std::string errors;
    EXPECT_EQ(bridge.waitForExit(0, errors), -1) << "the bridge ended: " << errors;
    // The limits are far below what the rate allows, about 1,250 passes in 2.5 s at 500 a second,
    // so a busy machine still passes.
    EXPECT_GT(bundles, 100);
    EXPECT_GT(received["/zinto/A0-Sound"], 100);
    EXPECT_GT(received["/zinto/I2C-IMU"], 100);
}

INSTANTIATE_TEST_SUITE_P(Selections, SimulatedBridge, testing::ValuesIn(bridgeCases),
                         [](const testing::TestParamInfo<BridgeCase> &info) { return std::string(info.param.name); });

struct RefusedCase
{
    const char *name;
    std::vector<std::string> arguments;
    std::string message;
};

void PrintTo(const RefusedCase &c, std::ostream *os)
{
    *os << c.name;
}

// The bad pair stands first in one row and after a good pair in the others, so one good pair must
// not be enough to start the bridge.
const RefusedCase refusedCases[] = {
    {"unknown_connector", {"--simulate", "A7=Sound Sensor"},
     "unknown connector \"A7\" (expected A0 to A3, D2 to D8, I2C1 to I2C4 or UART)"},
    {"unknown_module", {"--simulate", "A0=Sound Sensor", "--simulate", "D2=Buttons"}, "unknown module \"Buttons\" on D2"},
    {"unknown_module_on_a_named_board", {"--simulate", "left/A0=Sound Sensor", "right/D2=Buttons"},
     "unknown module \"Buttons\" on D2"},
};

class SimulatedBridgeRefuses : public testing::TestWithParam<RefusedCase>
{
};

TEST_P(SimulatedBridgeRefuses, WithOneLineAndStatus2)
{
    const RefusedCase &c = GetParam();
    // A valid destination leaves the selection as the only reason to refuse.
    std::vector<std::string> arguments{"--to", "127.0.0.1:" + std::to_string(unusedUdpPort())};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    Bridge bridge(arguments);
    std::string errors;
    // Returns as soon as the bridge ends; the five seconds are only the limit. A status of 127
    // would mean that the program could not be started.
    EXPECT_EQ(bridge.waitForExit(5000, errors), 2);
    // One newline means one line, so neither a usage text nor a second error may follow.
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
    EXPECT_NE(errors.find(c.message), std::string::npos) << errors;
}

// A server that cannot listen (here: an address of no interface) is said
// once; the values go on.
TEST(SimulatedBridgeWithoutServer, GoesOnWhenTheServerCannotListen)
{
    UdpReceiver receiver;
    Bridge bridge({"--to", "127.0.0.1:" + std::to_string(receiver.port()), "--oscquery", "0", "--oscquery-listen", "192.0.2.1",
                   "--simulate", "A0=Sound Sensor"});
    // Waiting for a value first shows that the bridge got past the failed start of its server
    // before its errors are read.
    EXPECT_TRUE(receiver.receive(3000)) << "no values while the server could not listen";
    std::string errors;
    // Half a second gives a late end time to show; -1 is wanted here, since the bridge should
    // still be running.
    EXPECT_EQ(bridge.waitForExit(500, errors), -1) << errors;
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
    EXPECT_NE(errors.find("cannot serve OSCQuery on 192.0.2.1 port 0: "), std::string::npos) << errors;
    EXPECT_NE(errors.find("the values go on without it"), std::string::npos) << errors;
}

INSTANTIATE_TEST_SUITE_P(Selections, SimulatedBridgeRefuses, testing::ValuesIn(refusedCases),
                         [](const testing::TestParamInfo<RefusedCase> &info) { return std::string(info.param.name); });

} // namespace
