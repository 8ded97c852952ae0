#pragma once

#include "connectors.h"
#include "destination.h"
#include "sink.h"

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

class Conditioning;
class LineOutput;

// The status stream: one JSON object per line, each with "event", for a
// program that watches the bridge (the window). Boards found and lost,
// sensors announced, failures; once a second the counts (with each sensor's
// messages since the start); at most 30 times a second the latest values of
// the sensors that changed, with each channel's extremes since the line
// before (a hit of a few milliseconds between two lines shows there). Lines
// a slow reader cannot take are dropped and counted, never waited for.
class StatusStream : public Sink
{
public:
    explicit StatusStream(LineOutput &output);

    // oscqueryPort: the OSCQuery server's; below 0: none runs.
    void started(const std::string &version, const std::vector<zintoboard::Destination> &destinations, bool simulated,
                 int oscqueryPort = -1);
    // Whether the MIDI port opened; message says why not.
    void midi(bool available, const std::string &message);
    // A recording's time and size; with stopped, why it stopped.
    void recording(const std::string &file, double seconds, std::uint64_t bytes, const std::string &stopped);
    // The recording played in place of a board, with its header as it is.
    void replaying(const std::string &file, const std::string &header, bool loop, double speed);
    // Where the played recording ended; fault: cut off or damaged.
    void replayEnded(const std::string &file, const std::string &message, bool fault);
    // With this stage configured, "values" lines carry the raw values too.
    void showRawBeside(const Conditioning *stage) { conditioning = stage; }

    void sensorValues(const Sensor &sensor, const std::vector<float> &values) override;
    void sensorAnnounced(const Sensor &sensor) override;
    void boardOpened(const std::string &path) override;
    void boardLost(const std::string &path) override;
    void boardNamed(const std::string &path, const std::string &name, const std::string &announced) override;
    void boardRemoved(const std::string &path, const std::string &name) override;
    void waitingForBoard(const std::string &path, long holderPid) override;
    void failure(const std::string &message) override;
    void tick(Clock::time_point now, const Counts &counts) override;
    void addCounts(Counts &counts) const override;

private:
    // A sensor's latest values and each channel's least and greatest since
    // the last "values" line.
    struct Span
    {
        std::vector<float> latest;
        std::vector<float> low;
        std::vector<float> high;
        // first: the first values since the last line, which start the extremes anew.
        void take(const std::vector<float> &values, bool first);
    };
    struct Latest
    {
        Span values;
        Span raw;
        bool withRaw = false;
        bool changed = false;
        // Messages delivered since the start, for the window's per-connector rate.
        double messages = 0;
    };

    LineOutput &output;
    const Conditioning *conditioning = nullptr;
    // Per board name (empty: the unnamed board), one per sensor ID.
    std::map<std::string, std::array<Latest, zintoboard::connectorCount>> latest;
    bool anyChanged = false;
    Clock::time_point nextValues;
    Clock::time_point nextCounts;
};
