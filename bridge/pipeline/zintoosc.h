#pragma once

#include "reportqueue.h"
#include "reportreceiver.h"
#include "sensortable.h"
#include "sink.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

class BoardReaders;
class Conditioning;

// The bridge's pipeline (what the name ZintoOSC stands for here; it sends no
// OSC itself): it receives what the boards' readers read and decode, keeps
// each board's name and sensor table (each sensor's name and latest
// values), and when a sensor's last channel arrives hands its values,
// conditioned where configured, to every sink (OSC destinations, status
// stream, ...) in the order they were added. It knows no library and no
// command line; the sinks are adapters.
//
// Calls into it, and so calls of a sink, never overlap: while run() runs, a
// board's reader, each on its own thread, handles its own events holding
// the pipeline's turn, and run() takes the turn for posted work and ticks;
// a reader that calls it directly (a test's HIDCommunication) stands for
// board 0.
//
// Board names: a board is unnamed ("/zinto/A0-Sound") until it announces a
// name. A name another board has, and a second board without a name, get
// a suffix ("left-2", "board-2"), told as a failure. A board keeps its
// name while it is read, lost or not, and gives it up when removed.
class ZintoOSC : public ReportReceiver
{
public:
    explicit ZintoOSC(std::vector<Sink *> sinks = {});
    ~ZintoOSC() override;
    ZintoOSC(const ZintoOSC &) = delete;
    ZintoOSC &operator=(const ZintoOSC &) = delete;

    void addSink(Sink *sink) { sinks.push_back(sink); }
    // The conditioning stage between the sensor table and the sinks; none,
    // or one with nothing configured, leaves every value as it is.
    void setConditioning(Conditioning *stage) { conditioning = stage; }
    // Work that wants the pipeline's time between reports (a file to
    // watch, a port to reopen): called after every pass, after the sinks'
    // tick, in the order added.
    void addTickHook(std::function<void(Clock::time_point)> hook) { tickHooks.push_back(std::move(hook)); }

    // Where the boards' readers hand what they read.
    ReportQueue &queue() { return events; }
    // Runs work on the pipeline's thread, from any thread: in turn with
    // what the readers queued, once run() runs.
    void post(std::function<void()> work);
    // Runs the pipeline on the calling thread until stop() (the program
    // never stops it): what the readers queue, in order, then the readers'
    // poll and a tick, at least ten times a second.
    void run(BoardReaders &readers);
    // Ends run() within its pass, from any thread, also before run() has
    // begun; for benchmarks that drive the pipeline as the program does.
    void stop() { running = false; }

    // One event of a board, as run() takes it from the queue.
    void handle(const BoardEvent &event);

    // Board 0's reports: counted, then handed on record by record, then the
    // sinks hear that the report is done. now is the time the conditioning
    // sees (a recording's own time when exported).
    void report(const HidReport &report, Clock::time_point now = Clock::now()) override;
    // Called by the reader after every successful open. Does nothing: the
    // names and channel counts announced before a reconnect stay in force
    // until the board announces again.
    void resetSettings() override;
    // Board 0's info report. The sensor ID is 1 to 16 (the decoder drops others).
    void signature(int sensor, const std::string &name, const std::string &types);
    // Board 0's value record. The sensor ID is 1 to 16 (the decoder drops others).
    void newValue(float value, int sensor, int valueID, Clock::time_point now = Clock::now());

    // What board 0's reader tells the sinks.
    void boardOpened(const std::string &path) override;
    void boardLost(const std::string &path) override;
    void waitingForBoard(const std::string &path, long holderPid) override;
    void failure(const std::string &message) override;
    // After every pass: conditioned values that are due without new data
    // (heartbeats, changes held by a rate limit), then the sinks' own tick,
    // then the tick hooks.
    void tick(Clock::time_point now) override;

    Counts counts() const;
    // A board's sensor table (board 0: the first read).
    const SensorTable &table(int board = 0) const;

private:
    struct Board
    {
        std::string path;
        std::string announced; // the name it announced; empty: none yet
        bool claimed = false;  // its name (or having none) is settled
        bool removed = false;
        SensorTable sensors;
        long reports = 0;
        long messages = 0;
    };

    Board &board(int number);
    void boardReport(int number, const HidReport &report, Clock::time_point now);
    void announce(int number, int sensor, const std::string &name, const std::string &types);
    void store(int number, float value, int sensor, int valueID, Clock::time_point now);
    void nameBoard(int number, const std::string &announced);
    // Settles the board's name: wanted, or wanted with a suffix when
    // another settled board has it.
    void claim(int number, const std::string &wanted);
    void sendValues(int number, const Sensor &sensor, Clock::time_point now);
    void deliver(Board &board, const Sensor &sensor, const std::vector<float> &values);

    std::vector<Sink *> sinks;
    std::vector<std::function<void(Clock::time_point)>> tickHooks;
    Conditioning *conditioning = nullptr;
    ReportQueue events;
    std::atomic<bool> running{true};
    // Held by whoever runs the pipeline: a board's reader handling its
    // event, or run() for posted work and ticks.
    std::mutex turn;
    std::vector<Board> boards;
    Counts own;
};
