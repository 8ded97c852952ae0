// Several simulated boards in one bridge program: eight boards of sixteen
// connectors each, every board sending as fast as its USB link takes
// (1,000 reports a second), against one such board. The bridge runs with
// its status stream, sending to a UDP listener of this program; after a
// second to settle, the counts over five seconds give reports and messages
// per second, reports lost (those the pipeline could not take),
// processor time per report and the bridge's memory. Its processor time includes the simulated boards, which
// run in the bridge.
#include "benchgoal.h"
#include "bridgerun.h"
#include "fullselection.h"
#include "processfigures.h"
#include "udpreceiver.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

struct Figures
{
    double reportsPerSecond = 0;
    double messagesPerSecond = 0;
    double dropped = 0;
    double cpuShare = 0;     // of one core
    double microsPerReport = 0;
    long peakKilobytes = 0;
};

// The last counts line within timeout.
QJsonObject nextCounts(BridgeRun &bridge, std::chrono::milliseconds timeout)
{
    const auto end = Clock::now() + timeout;
    while (Clock::now() < end) {
        const auto line = bridge.readLine(50);
        if (!line)
            continue;
        const QJsonObject object = QJsonDocument::fromJson(QByteArray::fromStdString(*line)).object();
        if (object.value("event") == "counts")
            return object;
    }
    return {};
}

Figures run(int boards)
{
    // Only drains the datagrams, so that sending meets no refusal.
    UdpReceiver receiver;
    std::atomic<bool> listening{true};
    std::thread listener([&] {
        while (listening)
            receiver.receive(100);
    });
    std::vector<std::string> arguments{"--status", "--rate", "1000", "--to",
                                       "127.0.0.1:" + std::to_string(receiver.port()), "--simulate"};
    for (int b = 1; b <= boards; ++b)
        for (const char *connector : fullSelection)
            arguments.push_back("b" + std::to_string(b) + "/" + connector);
    BridgeRun bridge(ZINTOOSC_BINARY, arguments);

    Figures figures;
    const QJsonObject first = nextCounts(bridge, std::chrono::milliseconds(3000));
    const double cpuBefore = processorSeconds(bridge.pid());
    const auto start = Clock::now();
    QJsonObject last;
    for (int second = 0; second < 5; ++second)
        last = nextCounts(bridge, std::chrono::milliseconds(2000));
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    const double cpu = processorSeconds(bridge.pid()) - cpuBefore;
    figures.peakKilobytes = statusKilobytes(bridge.pid(), "VmHWM");
    bridge.kill();
    listening = false;
    listener.join();

    const double reports = last.value("reports").toDouble() - first.value("reports").toDouble();
    const double messages = last.value("messages").toDouble() - first.value("messages").toDouble();
    figures.reportsPerSecond = reports / wall;
    figures.messagesPerSecond = messages / wall;
    figures.dropped = last.value("dropped").toDouble();
    figures.cpuShare = cpu / wall;
    figures.microsPerReport = reports > 0 ? 1e6 * cpu / reports : 0;
    return figures;
}

} // namespace

int main()
{
    for (int boards : {1, 8}) {
        const Figures f = run(boards);
        std::printf("%d simulated board%s of 16 connectors at 1000 Hz: %.0f reports/s, %.0f messages/s; "
                    "reports dropped %.0f (goal none); "
                    "bridge %.1f %% of a core, %.1f us per report (simulation included), peak memory %ld kB\n",
                    boards, boards == 1 ? "" : "s", f.reportsPerSecond, f.messagesPerSecond, f.dropped, 100 * f.cpuShare, f.microsPerReport, f.peakKilobytes);
        benchGoal(boards == 1 ? "one board, reports dropped" : "eight boards, reports dropped", f.dropped,
                  Goal::AtMost, 0, "reports");
    }
    return 0;
}
