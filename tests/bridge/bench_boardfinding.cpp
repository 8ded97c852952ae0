// How soon a board plugged in is read, and what looking for boards costs
// while none is there: the bridge program with the stand-in board, whose
// boards are the lines of a list file, once with the file's folder watched
// (as /dev is for hidraw files) and once with the list only looked at.
// Idle: its processor time over ten seconds, from /proc. Plugged in: from
// the list file replaced to the board's first message received, five
// times. The first message follows the board's open by its first three
// reads (about 3 ms), so it bounds the time to the open from above.
#include "benchgoal.h"
#include "bridgerun.h"
#include "processfigures.h"
#include "udpreceiver.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr auto idleTime = 10s;
constexpr int plugs = 5;
constexpr double openGoalMs = 100;
constexpr double idleGoalPercent = 1;

void writeList(const std::string &list, const std::string &boards)
{
    std::ofstream(list + ".new") << boards;
    std::filesystem::rename(list + ".new", list);
}

// One bridge: false when it did not run as it should.
bool measure(bool watched)
{
    char pattern[] = "/tmp/zinto-bench-XXXXXX";
    const std::string runtime = ::mkdtemp(pattern);
    const std::string list = runtime + "/boards";
    writeList(list, "");
    UdpReceiver receiver;
    std::vector<std::pair<std::string, std::string>> environment{{"XDG_RUNTIME_DIR", runtime},
                                                                 {"ZINTO_FAKE_BOARDS", list}};
    if (!watched)
        environment.emplace_back("ZINTO_FAKE_UNWATCHED", "1");
    BridgeRun bridge(ZINTOOSC_FAKEBOARD, {"--to", "127.0.0.1:" + std::to_string(receiver.port())}, environment);
    if (!bridge.readLine(5000))
        return false;

    std::this_thread::sleep_for(1s);
    const double before = processorSeconds(bridge.pid());
    const auto idleStart = Clock::now();
    std::this_thread::sleep_for(idleTime);
    const double idleCpu = processorSeconds(bridge.pid()) - before;
    const double idleWall = std::chrono::duration<double>(Clock::now() - idleStart).count();

    std::vector<double> delays;
    for (int i = 0; i < plugs; ++i) {
        writeList(list, "/fake/hidraw0\n");
        const auto pluggedIn = Clock::now();
        bool read = false;
        while (!read) {
            const auto datagram = receiver.receive(3000);
            if (!datagram)
                return false;
            const auto message = parseOsc(*datagram);
            read = message && message->address == "/zinto/A0-Sound";
        }
        delays.push_back(std::chrono::duration<double, std::milli>(Clock::now() - pluggedIn).count());
        writeList(list, "");
        // Gone within a tenth of a second; what it sent meanwhile is left out.
        std::this_thread::sleep_for(500ms);
        while (receiver.receive(0)) {
        }
    }
    bridge.kill();
    std::filesystem::remove_all(runtime);

    std::sort(delays.begin(), delays.end());
    const double percent = 100.0 * idleCpu / idleWall;
    std::printf("%s:\n", watched ? "the list file's folder watched" : "the list only looked at");
    std::printf("  no board, %.1f s: %.3f s of processor time\n", idleWall, idleCpu);
    std::printf("  plugged in to first message, %d times: median %.1f ms, max %.1f ms\n", plugs,
                delays[delays.size() / 2], delays.back());
    const std::string mode = watched ? "folder watched" : "list looked at";
    benchGoal(("share of a core with no board, " + mode).c_str(), percent, Goal::AtMost, idleGoalPercent, "%");
    benchGoal(("plugged in to first message, longest, " + mode).c_str(), delays.back(), Goal::AtMost, openGoalMs,
              "ms");
    return true;
}

} // namespace

int main()
{
    return measure(true) && measure(false) ? 0 : 1;
}
