// Whole bridge processes against what their surroundings do to them: a slow
// resolver, a name whose first address refuses, a FIFO for the conditioning
// file, NaN from the board, a lock directory that is not the user's own.
#include "bridgerun.h"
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

// The limit of a wait for what an idle machine shows within a second: only
// a bridge that never gets there reaches it.
constexpr auto patience = 30s;

// Datagrams that arrive until there are `wanted` or patience runs out.
long countUpTo(UdpReceiver &receiver, long wanted)
{
    long count = 0;
    const auto end = Clock::now() + patience;
    while (count < wanted && Clock::now() < end)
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

// A destination whose name takes longer to look up than the test waits:
// the healthy destination beside it gets its datagrams all the while (a
// look-up in their way would hold them all). The healthy one comes first:
// look-ups are answered in turn, so its address is known before the slow
// look-up starts.
TEST(NameLookUps, ASlowResolverHoldsUpNoDatagram)
{
    TempDirectory runtime;
    UdpReceiver healthy;
    const std::string slow = "slow.test:" + std::to_string(unusedUdpPort());
    const int lookUpMs = 2 * int(std::chrono::milliseconds(patience).count());
    BridgeRun bridge(fakeBoard, {"--to", to(healthy), "--to", slow},
                     resolving(runtime.environment(), "slow.test=127.0.0.1", lookUpMs));
    EXPECT_EQ(countUpTo(healthy, 2000), 2000) << "datagrams while the name was looked up";
}

// "localhost" answers ::1 first, as on a standard Debian; the receiver (like
// sclang) listens on IPv4 only. The refusing ::1 hands over to 127.0.0.1.
TEST(NameLookUps, LocalhostAnsweringIPv6FirstReachesAnIPv4Receiver)
{
    TempDirectory runtime;
    UdpReceiver receiver;
    BridgeRun bridge(fakeBoard, {"--to", "localhost:" + std::to_string(receiver.port())},
                         resolving(runtime.environment(), "localhost=::1,127.0.0.1", 0));
    EXPECT_GT(countUpTo(receiver, 101), 100);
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
        BridgeRun bridge(fakeBoard, {"--to", to(receiver), "--config", fifo}, directory.environment());
        EXPECT_GT(countUpTo(receiver, 101), 100);
        EXPECT_EQ(bridge.errorOutput(), "ZintoOSC: cannot read " + fifo + ": not a regular file\n");
    }
    const std::string file = directory.path + "/config.json";
    writeFile(file, "{}");
    UdpReceiver receiver;
    BridgeRun bridge(fakeBoard, {"--to", to(receiver), "--config", file}, directory.environment());
    ASSERT_TRUE(receiver.receive(int(std::chrono::milliseconds(patience).count())));
    ASSERT_EQ(std::rename(fifo.c_str(), file.c_str()), 0);
    const auto renamed = Clock::now();
    while (bridge.errorOutput().empty() && Clock::now() - renamed < patience)
        receiver.receive(50);
    while (receiver.receive(0)) {
    }
    EXPECT_GT(countUpTo(receiver, 101), 100);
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
        BridgeRun bridge(fakeBoard, arguments, directory.environment("nan"));
        long sound = 0, notFinite = 0;
        const auto end = Clock::now() + patience;
        while (sound <= 100 && Clock::now() < end) {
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
    BridgeRun bridge(fakeBoard, {"--to", to(receiver)}, runtime.environment());
    EXPECT_GT(countUpTo(receiver, 101), 100) << "reads without a lock";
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
