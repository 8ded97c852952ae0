// Several simulated boards in one bridge program: eight boards of sixteen
// connectors each, every board sending as fast as its USB link takes
// (1,000 reports a second), against one such board. The bridge runs with
// its status stream, sending to a UDP listener of this program; after a
// second to settle, the counts over five seconds give reports and messages
// per second, reports lost (those the pipeline could not take),
// processor time per report and the bridge's memory. Its processor time includes the simulated boards, which
// run in the bridge.
#include "bridgerun.h"
#include "udpreceiver.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// Sixteen connectors: four analog, seven digital, four accelerometers, the
// GPS: 26 values, three reports a pass.
const char *const selection[] = {"A0=Sound Sensor", "A1=Light Sensor", "A2=Rotary Angle Sensor",
                                 "A3=Temperature Sensor", "D2=Button", "D3=Touch", "D4=Switch", "D5=Tilt",
                                 "D6=PIR Motion Sensor", "D7=Hall Sensor", "D8=Button",
                                 "I2C1=3-Axis Digital Accelerometer (1.5g)", "I2C2=3-Axis Digital Accelerometer (1.5g)",
                                 "I2C3=3-Axis Digital Accelerometer (1.5g)", "I2C4=3-Axis Digital Accelerometer (1.5g)",
                                 "UART=GPS"};

// User and system time of the process, in seconds.
double processorSeconds(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    std::getline(stat, text);
    // The fields after the command's closing parenthesis; utime and stime are the 12th and 13th.
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    long utime = 0, stime = 0;
    for (int i = 1; i <= 13 && fields >> field; ++i) {
        if (i == 12)
            utime = std::stol(field);
        if (i == 13)
            stime = std::stol(field);
    }
    return double(utime + stime) / double(::sysconf(_SC_CLK_TCK));
}

// A line of /proc/<pid>/status in kB ("VmHWM", "VmRSS").
long statusKilobytes(pid_t pid, const std::string &key)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(key + ":", 0) == 0)
            return std::stol(line.substr(key.size() + 1));
    return 0;
}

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
        for (const char *connector : selection)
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
    }
    return 0;
}
