// Recordings: the file size per minute of a simulated board at 100 and
// 1,000 Hz (and of two at 1,000 Hz), and the timing of playback: a minute recorded at 1,000 Hz is
// played by the playback as the bridge's player plays it, and
// each report's moment is compared with its recorded offset. Also the cost of
// recording one report, alone and by two boards' threads at once, and the
// loop's seam on the real clock: half a second of two and of eight boards
// at 1,000 Hz looped, the longest pause at a seam beside the longest
// within a pass.
#include "benchgoal.h"
#include "playback.h"
#include "recorder.h"
#include "recordingreader.h"
#include "recordingwriter.h"
#include "simboard.h"
#include "simcatalogue.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr double seconds = 60;
const std::vector<std::pair<std::string, std::string>> selection{
    {"A0", "Sound Sensor"}, {"D2", "Button"}, {"I2C1", "3-Axis Digital Accelerometer (1.5g)"}};

// length seconds of the simulated board at rateHz into path, timed as the
// board sends: the reports of a pass one USB frame (1 ms) apart; with
// several boards each report once of each board, in a recording of
// several boards. Returns the number of reports.
long recordBoards(const std::string &path, int rateHz, int boards, double length = seconds)
{
    std::vector<SimulatedConnector> connectors;
    std::string error;
    RecordingWriter writer;
    const std::uint16_t version = boards > 1 ? recording::boardsVersion : recording::oneBoardVersion;
    if (!simulatedConnectors(selection, connectors, error) || !writer.open(path, "{}", error, version)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        std::exit(1);
    }
    SimulatedBoard board(connectors, 0);
    const std::uint64_t period = 1000000 / std::uint64_t(rateHz);
    std::uint64_t sent = 0;
    long reports = 0;
    // Paced as the simulated device paces the board: a pass whose reports
    // take longer than a period delays the next.
    for (std::uint64_t pass = 0; pass < std::uint64_t(length * 1e6);) {
        for (const SimulatedBoard::Report &report : board.loop(pass)) {
            sent = reports ? std::max(pass, sent + 1000) : pass;
            for (int b = 0; b < boards; ++b)
                writer.append(sent, recording::RecordKind::Report, b, report.data(), report.size(), error);
            reports += boards;
        }
        pass = std::max(pass + period, sent);
    }
    return reports;
}

// The recording at path looped for three passes on the real clock: the
// longest pause between two reads at a seam, and within a pass, in ms.
void loopSeam(const std::string &path, int boards)
{
    RecordingReader reader;
    std::string error;
    reader.open(path, error);
    RecordingReader::Record record;
    long perPass = 0;
    while (reader.next(record) == RecordingReader::Result::Record)
        ++perPass;
    std::unique_ptr<Playback> playback = makePlayback(path, true, 1.0, error);
    if (!playback || !playback->start())
        std::exit(1);
    double atSeam = 0, withinPass = 0;
    Clock::time_point last;
    for (long read = 0; read < 3 * perPass + 1;) {
        if (!playback->next(record, 100))
            continue;
        const Clock::time_point now = Clock::now();
        if (read > 0) {
            const double pause = std::chrono::duration<double, std::milli>(now - last).count();
            double &longest = read % perPass == 0 ? atSeam : withinPass;
            longest = std::max(longest, pause);
        }
        last = now;
        ++read;
    }
    std::printf("  %d boards at 1000 Hz, 0.5 s looped: longest pause at a seam %.2f ms, within a pass %.2f ms\n",
                boards, atSeam, withinPass);
    // A seam may last as long as the longest pause the machine makes within
    // a pass, and 1 ms in any case.
    benchGoal((std::to_string(boards) + " boards looped, longest pause at a seam").c_str(), atSeam, Goal::AtMost,
              std::max(1.0, withinPass), "ms");
}

double percentile(std::vector<double> values, double p)
{
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, std::size_t(p * double(values.size())))];
}

} // namespace

int main()
{
    char pattern[] = "/tmp/zinto-bench-recording-XXXXXX";
    if (!::mkdtemp(pattern))
        return 1;
    const std::string dir = pattern;
    std::printf("recording of a simulated board (A0 Sound Sensor, D2 Button, I2C1 3-axis accelerometer):\n");
    for (const auto &[rate, boards] : {std::pair{100, 1}, std::pair{1000, 1}, std::pair{1000, 2}}) {
        const std::string path = dir + "/" + std::to_string(rate) + "-" + std::to_string(boards) + ".zrec";
        const long reports = recordBoards(path, rate, boards);
        std::FILE *file = std::fopen(path.c_str(), "rb");
        std::fseek(file, 0, SEEK_END);
        const long size = std::ftell(file);
        std::fclose(file);
        std::printf("  %4d Hz, %d board%s: %ld reports a minute, %.2f MB a minute (%ld bytes)\n", rate, boards,
                    boards > 1 ? "s" : "", reports, size / 1e6, size);
    }

    // What a recording adds to each report the bridge reads: one append.
    {
        RecordingWriter writer;
        std::string error;
        writer.open(dir + "/appends.zrec", "{}", error);
        const std::vector<unsigned char> report(62, 3);
        constexpr int appends = 200000;
        const Clock::time_point start = Clock::now();
        for (int i = 0; i < appends; ++i)
            writer.append(std::uint64_t(i), report.data(), report.size(), error);
        const double micros = std::chrono::duration<double, std::micro>(Clock::now() - start).count() / appends;
        std::printf("  one report appended (write() to the file system of %s): %.2f us\n", dir.c_str(), micros);
    }
    // With two boards, each reader's thread writes through the shared
    // recorder: its lock and the clock come on top of the append.
    {
        Recorder recorder(dir + "/two.zrec", recording::boardsVersion);
        std::string error;
        recorder.start("{}", error);
        const std::vector<unsigned char> report(62, 3);
        constexpr int appends = 100000;
        const Clock::time_point start = Clock::now();
        std::vector<std::thread> readers;
        for (int b = 0; b < 2; ++b)
            readers.emplace_back([&recorder, &report, b] {
                for (int i = 0; i < appends; ++i)
                    recorder.report(b, report.data(), report.size());
            });
        for (std::thread &reader : readers)
            reader.join();
        const double micros = std::chrono::duration<double, std::micro>(Clock::now() - start).count() / (2 * appends);
        std::printf("  one report recorded by two boards' threads at once through the shared recorder: %.2f us\n",
                    micros);
    }

    std::string error;
    std::unique_ptr<Playback> playback = makePlayback(dir + "/1000-1.zrec", false, 1.0, error);
    if (!playback || !playback->start())
        return 1;
    bool ended = false;
    playback->onEnd = [&ended](const std::string &, bool) { ended = true; };
    // The recorded offsets, read again from the file for comparison.
    RecordingReader reader;
    reader.open(dir + "/1000-1.zrec", error);
    RecordingReader::Record record;
    std::vector<double> recorded;
    while (reader.next(record) == RecordingReader::Result::Record)
        recorded.push_back(double(record.micros));

    std::vector<double> errors;
    Clock::time_point first;
    while (!ended || errors.size() < recorded.size()) {
        if (!playback->next(record, 100)) {
            if (ended)
                break;
            continue;
        }
        const Clock::time_point now = Clock::now();
        if (errors.empty())
            first = now;
        const double offset = std::chrono::duration<double, std::micro>(now - first).count();
        errors.push_back(std::abs(offset - (recorded[errors.size()] - recorded.front())));
    }
    std::printf("the loop's seam on the real clock:\n");
    for (const int boards : {2, 8}) {
        const std::string path = dir + "/seam-" + std::to_string(boards) + ".zrec";
        recordBoards(path, 1000, boards, 0.5);
        loopSeam(path, boards);
    }
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
    std::printf("playback timing, %zu reports of a %.0f s recording at 1000 Hz, speed 1:\n", errors.size(), seconds);
    std::printf("  |played offset - recorded offset|: p50 %.0f us, p99 %.0f us, max %.0f us (goal: each within 1000 us)\n",
                percentile(errors, 0.5), percentile(errors, 0.99), percentile(errors, 1.0));
    return 0;
}
