#pragma once

#include "dispatcher.h"
#include "sensortable.h"
#include "sink.h"

#include <functional>
#include <string>
#include <vector>

class Conditioning;

// The bridge's pipeline (what the name ZintoOSC stands for here; it sends no
// OSC itself): it receives what the boards' readers read and decode, keeps
// each board's name and sensor table (each sensor's name and latest
// values), and when a sensor's last channel arrives hands its values,
// conditioned where configured, to every sink (OSC destinations, status
// stream, ...) in the order they were added. It knows no library and no
// command line; the sinks are adapters.
//
// Its one way in is a board's event (handle()); its clock is tick(). While
// run() runs, both are called by its Dispatcher alone, which never lets
// two calls overlap: a board's reader hands its event over on its own
// thread when the pipeline is free, and run()'s thread takes what waited,
// posted work and the ticks. Without run() (a test, an export), the caller
// calls them itself, from one thread.
//
// Board names: a board is unnamed ("/zinto/A0-Sound") until it announces a
// name. A name another board has, and a second board without a name, get
// a suffix ("left-2", "board-2"), told as a failure. A board keeps its
// name while it is read, lost or not, and gives it up when removed.
class ZintoOSC
{
public:
    using Clock = Sink::Clock;

    explicit ZintoOSC(std::vector<Sink *> sinks = {});
    ~ZintoOSC();
    ZintoOSC(const ZintoOSC &) = delete;
    ZintoOSC &operator=(const ZintoOSC &) = delete;

    void addSink(Sink *sink) { sinks.push_back(sink); }
    // The conditioning stage between the sensor table and the sinks; none,
    // or one with nothing configured, leaves every value as it is.
    void setConditioning(Conditioning *stage) { conditioning = stage; }
    // Work that wants the pipeline's time between reports (a file to
    // watch, a port to reopen): called at every tick, after the sinks'
    // tick, in the order added.
    void addTickHook(std::function<void(Clock::time_point)> hook) { tickHooks.push_back(std::move(hook)); }

    // Where the boards' readers and a played recording hand their events.
    Dispatcher &dispatcher() { return events; }
    // Runs work on run()'s thread, from any thread, in turn with the
    // boards' events.
    void post(std::function<void()> work);
    // Runs the pipeline on the calling thread until stop() (the program
    // never stops it): what waits, in order, and the ticks.
    void run() { events.run(); }
    // Ends run() within its pass, from any thread, also before run() has
    // begun; for tests and benchmarks that drive the pipeline as the
    // program does.
    void stop() { events.stop(); }

    // One event of a board (a report counted, then handed on record by
    // record, then the sinks hear that it is done; the time of a report
    // is what the conditioning sees, a recording's own when exported).
    void handle(const BoardEvent &event);
    // Conditioned values that are due without new data (heartbeats,
    // changes held by a rate limit), then the sinks' own tick, then the
    // tick hooks.
    void tick(Clock::time_point now);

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

    void failure(const std::string &message);

    std::vector<Sink *> sinks;
    std::vector<std::function<void(Clock::time_point)>> tickHooks;
    Conditioning *conditioning = nullptr;
    std::vector<Board> boards;
    Counts own;
    // Last, so that it goes first: its handler and ticker use the rest.
    Dispatcher events;
};
