#pragma once

#include <chrono>
#include <string>
#include <vector>

struct Sensor;

// Totals since the bridge started, as the status stream reports them.
struct Counts
{
    long reports = 0;       // reads that delivered a report
    long messages = 0;      // sensors' value sets handed to the sinks
    long sendErrors = 0;    // datagrams that could not be sent
    long dropped = 0;       // reports the decoder did not take
    long statusDropped = 0; // status lines a slow reader did not get

    // Each board read (removed ones left out), in the order first read.
    struct Board
    {
        std::string path;
        std::string name; // empty: unnamed
        long reports = 0;
        long messages = 0;
    };
    std::vector<Board> boards;
};

// The end of the pipeline: device -> report decoder -> sensor table ->
// (conditioning) -> sinks. The OSC sender, the status stream and the error
// log are sinks; each takes what it needs and ignores the rest. Calls never
// overlap, whichever board they concern (the pipeline's Dispatcher sees to
// it): each comes from the reader of the board that caused it, or from the
// pipeline's own thread (what waited, ticks, work posted from elsewhere).
class Sink
{
public:
    using Clock = std::chrono::steady_clock;

    virtual ~Sink() = default;

    // A sensor's last channel arrived: values are what goes out (the
    // sensor's latest values, after conditioning where there is any).
    virtual void sensorValues(const Sensor &sensor, const std::vector<float> &values) = 0;
    // Every value of one report has been handed on: what a sink gathers
    // per report can leave together now. readAt is when the report was read,
    // by the system clock (the time a receiver can compare with its own).
    virtual void reportDone(std::chrono::system_clock::time_point /*readAt*/) {}
    // An info report changed the sensor's slot.
    virtual void sensorAnnounced(const Sensor &) {}

    virtual void boardOpened(const std::string & /*path*/) {}
    virtual void boardLost(const std::string & /*path*/) {}
    // The board at path is known by name from now on (empty: unnamed);
    // announced is the name it announced, which differs when another board
    // has it. The sensors announced before are announced again after this.
    virtual void boardNamed(const std::string & /*path*/, const std::string & /*name*/,
                            const std::string & /*announced*/)
    {
    }
    // The board is gone for good (unplugged, its reader ended).
    virtual void boardRemoved(const std::string & /*path*/, const std::string & /*name*/) {}
    // Another bridge (process holderPid) reads the board at path.
    virtual void waitingForBoard(const std::string & /*path*/, long /*holderPid*/) {}
    // Any failure, one line.
    virtual void failure(const std::string & /*message*/) {}

    // On the pipeline's clock, apart from the reports: at least ten times a
    // second, and about a millisecond after a report (never more often).
    virtual void tick(Clock::time_point /*now*/, const Counts & /*counts*/) {}
    // Adds this sink's own counters.
    virtual void addCounts(Counts &) const {}
};
