// The conditioning stage in the bridge's pipeline: a configuration file
// rewritten while a board streams takes effect between two reports, and
// every value the board sent goes out exactly once.
#include "conditioning.h"
#include "conditionwatch.h"
#include "hidcommunication.h"
#include "pipelinethread.h"
#include "queuedreceiver.h"
#include "hiddevice.h"
#include "lineoutput.h"
#include "reports.h"
#include "sensortable.h"
#include "statusstream.h"
#include "zintoosc.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <thread>

namespace {

// A scripted board is read by the real reader loop on the test's own thread, while a second thread
// runs the pipeline that conditions its values. The two meet halfway: the board rewrites the file
// and then stays quiet until the tick hook, which polls the watcher, sees a new configuration
// generation and sets the board's flag. Sending then resumes until the script ends and the board
// stops its reader. The sink's record and the status lines are checked only after the pipeline has
// finished.
constexpr int reportsBefore = 30;
constexpr int reportsAfter = 30;
// Ten records fill a report. Given fewer, valueReport repeats the last one, which would add
// messages the totals don't allow for.
constexpr int recordsPerReport = 10;

// A board with one sound sensor on A0 whose values count up from 1. Before
// the report with index reloadAt it calls beforeReload and lets quiet reads
// (time-outs) pass until the file watcher has loaded the file again.
class CountingBoard : public HidDevice
{
public:
    bool open() override { return true; }
    void close() override {}
    std::string path() const override { return "/counting"; }
    std::string error() const override { return {}; }

    int read(unsigned char *buffer, std::size_t, int) override
    {
        Report report;
        if (!announced) {
            announced = true;
            report = infoReport(1, "Sound", "f");
        } else if (sent == reportsBefore && !reloaded) {
            if (!paused)
                beforeReload();
            paused = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            return 0;
        } else if (sent < reportsBefore + reportsAfter) {
            std::vector<RecordBytes> records;
            // The count runs on across reports: the first carries 1 to 10, the thirtieth 291 to
            // 300, the first after the reload 301 to 310.
            for (int r = 0; r < recordsPerReport; ++r)
                records.push_back({1, 0, float(++value)});
            report = valueReport(records);
            ++sent;
        } else {
            onEnd();
            return 0;
        }
        std::memcpy(buffer, report.data(), report.size());
        return int(report.size());
    }

    std::function<void()> beforeReload;
    std::function<void()> onEnd;
    // Set by the pipeline once the file is loaded again.
    std::atomic<bool> reloaded{false};

private:
    bool announced = false;
    bool paused = false;
    int sent = 0;
    int value = 0;
};

class ValueLog : public Sink
{
public:
    void sensorValues(const Sensor &, const std::vector<float> &values) override { sent.push_back(values.at(0)); }
    std::vector<float> sent;
};

void writeFile(const std::string &path, const std::string &text, int second)
{
    // The temporary stream closes at the end of this statement, so the text is on file before the
    // write time is set; a later flush would overwrite that time. Distinct values of second give
    // the two versions different times however quickly they follow each other.
    std::ofstream(path, std::ios::trunc) << text;
    std::filesystem::last_write_time(path, std::filesystem::file_time_type(std::chrono::seconds(2000000 + second)));
}

// Everything written to a pipe's reading end so far.
std::string drain(int fd)
{
    std::string text;
    char buffer[4096];
    ssize_t n;
    // Ends on an empty pipe only because the descriptor is non-blocking: with the writing end
    // still open, a blocking read would hang here.
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0)
        text.append(buffer, std::size_t(n));
    return text;
}

TEST(ConditioningInPipeline, ReloadMidStreamLosesNoReport)
{
    const std::string path = testing::TempDir() + "reload-" + std::to_string(::getpid()) + ".json";
    writeFile(path, R"({"connectors": {"A0-Sound": {"channels": {"0": {"in": [0, 1000], "out": [0, 1]}}}}})", 1);

    int pipeFds[2];
    ASSERT_EQ(::pipe2(pipeFds, O_NONBLOCK), 0);
    LineOutput statusOutput(pipeFds[1]);
    StatusStream status(statusOutput);

    Conditioning conditioning;
    ConditionWatch watch(path, conditioning);
    std::vector<std::string> failures;
    watch.onFailure = [&failures](const std::string &message) { failures.push_back(message); };
    watch.load();
    status.showRawBeside(&conditioning);
    ValueLog log;
    ZintoOSC bridge({&log, &status});
    bridge.setConditioning(&conditioning);
    auto device = std::make_unique<CountingBoard>();
    CountingBoard *board = device.get();
    // loaded is fixed when the lambda is created, so the first load has to come before this;
    // otherwise that load would itself count as the reload.
    bridge.addTickHook([&watch, &conditioning, board, loaded = conditioning.configGeneration()](
                           ZintoOSC::Clock::time_point now) {
        watch.poll(now);
        if (conditioning.configGeneration() != loaded)
            board->reloaded = true;
    });
    QueuedReceiver receiver(bridge.dispatcher(), 0);
    HIDCommunication reader(&receiver, std::move(device), {});
    board->onEnd = [&reader] { reader.stop(); };
    // Runs inside the board's read. Only the output range changes, so the factor goes from 1/1000
    // to 1/10.
    board->beforeReload = [&] {
        writeFile(path, R"({"connectors": {"A0-Sound": {"channels": {"0": {"in": [0, 1000], "out": [0, 100]}}}}})", 2);
    };
    PipelineThread pipeline(bridge);
    reader.run();
    pipeline.finish();
    std::filesystem::remove(path);

    // front() is evaluated only when the check fails, so never on an empty list.
    EXPECT_TRUE(failures.empty()) << failures.front();
    const int total = (reportsBefore + reportsAfter) * recordsPerReport;
    ASSERT_EQ(log.sent.size(), std::size_t(total)) << "one message per value the board sent";
    EXPECT_EQ(bridge.counts().messages, total);
    for (int i = 0; i < total; ++i) {
        const float raw = float(i + 1);
        // Value 300 is the last under the first file and gives 0.3; value 301 gives 30.1.
        const float expected = i < reportsBefore * recordsPerReport ? raw / 1000 : raw / 10;
        ASSERT_FLOAT_EQ(log.sent[std::size_t(i)], expected) << "value " << raw;
    }

    // The status stream shows raw values beside the conditioned ones.
    const std::string lines = drain(pipeFds[0]);
    // 300 is the value that stands while the board is quiet. [^}]* keeps the match within one
    // sensor's object.
    EXPECT_TRUE(std::regex_search(lines, std::regex(R"(\{"id":1,[^}]*"raw":\[300\],[^}]*"values":\[0\.3\]\})")))
        << lines;
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
}

} // namespace
