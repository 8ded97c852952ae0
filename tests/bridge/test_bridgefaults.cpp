// Whole bridge processes against what their surroundings do to them: a slow
// resolver, a name whose first address refuses, a FIFO for the conditioning
// file, NaN from the board, a lock directory that is not the user's own.
#include "bridgeprocess.h"
#include "udpreceiver.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using Environment = std::vector<std::pair<std::string, std::string>>;

const std::string fakeBoard = ZINTOOSC_FAKEBOARD;

// A directory of the test's own: the bridge's runtime (lock) directory and
// room for files.
struct TempDirectory
{
    TempDirectory()
    {
        char pattern[] = "/tmp/zinto-faults-test-XXXXXX";
        path = ::mkdtemp(pattern);
    }
    ~TempDirectory() { std::filesystem::remove_all(path); }
    Environment environment(const std::string &mode = "stream") const
    {
        return {{"XDG_RUNTIME_DIR", path}, {"ZINTO_FAKE_MODE", mode}};
    }
    std::string path;
};

// The preloaded stand-in resolver: rule "NAME=ADDRESS,..." answered after delayMs.
Environment resolving(Environment environment, const std::string &rule, int delayMs)
{
    environment.insert(environment.end(), {{"LD_PRELOAD", ZINTO_FAKE_RESOLVER},
                                           {"ZINTO_FAKE_RESOLVE", rule},
                                           {"ZINTO_FAKE_RESOLVE_DELAY_MS", std::to_string(delayMs)},
                                           // Loaded before the sanitizers' runtime in their build.
                                           {"ASAN_OPTIONS", "verify_asan_link_order=0"}});
    return environment;
}

std::string to(const UdpReceiver &receiver)
{
    return "127.0.0.1:" + std::to_string(receiver.port());
}

// Datagrams that arrive within the given time.
long countFor(UdpReceiver &receiver, std::chrono::milliseconds duration)
{
    long count = 0;
    const auto end = Clock::now() + duration;
    while (Clock::now() < end)
        if (receiver.receive(50))
            ++count;
    return count;
}

void writeFile(const std::string &path, const std::string &text)
{
    std::ofstream(path, std::ios::trunc) << text;
}

std::string readFile(const std::string &path)
{
    std::ostringstream text;
    text << std::ifstream(path).rdbuf();
    return text.str();
}

// A destination whose name takes a second to look up and that refuses
// every datagram: the bridge looks it up again and again, and the healthy
// destination beside it gets its datagrams without a pause all the while.
TEST(NameLookUps, ASlowResolverHoldsUpNoDatagram)
{
    TempDirectory runtime;
    UdpReceiver healthy;
    const std::string refusing = "slow.test:" + std::to_string(unusedUdpPort());
    BridgeProcess bridge(fakeBoard, {"--to", refusing, "--to", to(healthy)},
                         resolving(runtime.environment(), "slow.test=127.0.0.1", 1000));
    ASSERT_TRUE(healthy.receive(5000));
    auto last = Clock::now();
    const auto start = last;
    auto longest = Clock::duration::zero();
    while (Clock::now() - start < 4s) {
        if (!healthy.receive(2000))
            break;
        longest = std::max(longest, Clock::now() - last);
        last = Clock::now();
    }
    EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(longest).count(), 500) << "longest pause, ms";
    EXPECT_GT(Clock::now() - start, 3900ms) << "the datagrams stopped";
}

// "localhost" answers ::1 first, as on a standard Debian; the receiver (like
// sclang) listens on IPv4 only. The refusing ::1 hands over to 127.0.0.1.
TEST(NameLookUps, LocalhostAnsweringIPv6FirstReachesAnIPv4Receiver)
{
    TempDirectory runtime;
    UdpReceiver receiver;
    BridgeProcess bridge(fakeBoard, {"--to", "localhost:" + std::to_string(receiver.port())},
                         resolving(runtime.environment(), "localhost=::1,127.0.0.1", 0));
    EXPECT_GT(countFor(receiver, 1500ms), 100);
    EXPECT_EQ(bridge.errorOutput(), "") << "the address that works is no failure";
}

// A FIFO where the conditioning file should be, at start or renamed over it
// while the bridge runs, is refused with its reason and never blocks.
TEST(ConditioningFile, AFifoIsRefusedAndNeverBlocks)
{
    TempDirectory directory;
    const std::string fifo = directory.path + "/fifo.json";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    {
        UdpReceiver receiver;
        BridgeProcess bridge(fakeBoard, {"--to", to(receiver), "--config", fifo}, directory.environment());
        EXPECT_GT(countFor(receiver, 1500ms), 100);
        EXPECT_EQ(bridge.errorOutput(), "ZintoOSC: cannot read " + fifo + ": not a regular file\n");
    }
    const std::string file = directory.path + "/config.json";
    writeFile(file, "{}");
    UdpReceiver receiver;
    BridgeProcess bridge(fakeBoard, {"--to", to(receiver), "--config", file}, directory.environment());
    ASSERT_TRUE(receiver.receive(3000));
    ASSERT_EQ(std::rename(fifo.c_str(), file.c_str()), 0);
    std::this_thread::sleep_for(600ms);
    while (receiver.receive(0)) {
    }
    EXPECT_GT(countFor(receiver, 1000ms), 100);
    EXPECT_EQ(bridge.errorOutput(), "ZintoOSC: cannot read " + file + ": not a regular file\n");
}

// A NaN from the board every tenth report: no datagram carries it, with or
// without smoothing, and the smoothed channel goes on with numbers.
TEST(Values, ANaNFromTheBoardNeverLeavesTheBridgeNorStaysInAFilter)
{
    TempDirectory directory;
    const std::string config = directory.path + "/config.json";
    writeFile(config, R"({"connectors": {"A0-Sound": {"channels": {"0": {"smooth": {"minCutoff": 1}}}}}})");
    for (const bool smoothed : {false, true}) {
        SCOPED_TRACE(smoothed ? "smoothed" : "as read");
        UdpReceiver receiver;
        std::vector<std::string> arguments{"--to", to(receiver)};
        if (smoothed)
            arguments.insert(arguments.end(), {"--config", config});
        BridgeProcess bridge(fakeBoard, arguments, directory.environment("nan"));
        long sound = 0, notFinite = 0;
        const auto end = Clock::now() + 1500ms;
        while (Clock::now() < end) {
            const auto datagram = receiver.receive(100);
            const auto message = datagram ? parseOsc(*datagram) : std::nullopt;
            if (!message || message->address != "/zinto/A0-Sound")
                continue;
            ++sound;
            for (float value : message->floats)
                notFinite += !std::isfinite(value);
        }
        EXPECT_GT(sound, 100);
        EXPECT_EQ(notFinite, 0);
    }
}

struct LockCase
{
    const char *name;
    bool otherUsersDirectory; // else the user's own, with a link for the lock file
    std::string told;         // after "the lock directory"/"the lock file" and its path
};

void PrintTo(const LockCase &c, std::ostream *os)
{
    *os << c.name;
}

class LockPlace : public testing::TestWithParam<LockCase>
{
};

// Another local user made the lock directory first (without a runtime
// directory it lies in /tmp) and put a link to one of the victim's files in
// it: the bridge neither follows the link nor waits for the other's lock;
// it reads without a lock and says why.
TEST_P(LockPlace, AForeignPlaceIsNotUsedAndNoFileIsOverwritten)
{
    const LockCase &c = GetParam();
    if (c.otherUsersDirectory && ::geteuid() != 0)
        GTEST_SKIP() << "making a directory of another user needs root";
    TempDirectory runtime;
    const std::string locks = runtime.path + "/zinto";
    ASSERT_EQ(::mkdir(locks.c_str(), 0700), 0);
    if (c.otherUsersDirectory) {
        ASSERT_EQ(::chown(locks.c_str(), 65534, 65534), 0);
        ASSERT_EQ(::chmod(locks.c_str(), 0755), 0);
    }
    const std::string victim = runtime.path + "/precious.txt";
    writeFile(victim, "precious\n");
    ASSERT_EQ(::symlink(victim.c_str(), (locks + "/board-_fake_hidraw0.lock").c_str()), 0);

    UdpReceiver receiver;
    BridgeProcess bridge(fakeBoard, {"--to", to(receiver)}, runtime.environment());
    EXPECT_GT(countFor(receiver, 1500ms), 100) << "reads without a lock";
    EXPECT_EQ(readFile(victim), "precious\n");
    const std::string errors = bridge.errorOutput();
    EXPECT_NE(errors.find(c.told), std::string::npos) << errors;
    EXPECT_NE(errors.find("(reading without a lock)"), std::string::npos) << errors;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LockPlace,
    testing::Values(LockCase{"directory_of_another_user", true, "zinto belongs to another user"},
                    LockCase{"link_as_lock_file", false, "board-_fake_hidraw0.lock: Too many levels of symbolic links"}),
    [](const testing::TestParamInfo<LockCase> &info) { return std::string(info.param.name); });

} // namespace
