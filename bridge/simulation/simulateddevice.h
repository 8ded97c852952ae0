#pragma once

#include "hiddevice.h"
#include "simboard.h"
#include "statusevents.h"

#include <chrono>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// A simulated board behind the device seam: a SimulatedBoard paced in real
// time. Its loop passes start at the sample rate, start to start; each pass's
// reports leave one per USB frame (1 ms), and a pass whose reports take
// longer than a period delays the next without catching up, as the board's
// sends wait for the host. Every open() resets the board. It never fails.
class SimulatedDevice : public HidDevice
{
public:
    // boardName: the name the board announces (empty: none).
    SimulatedDevice(std::vector<SimulatedConnector> connectors, int rateHz, std::string boardName = {});

    bool open() override;
    // The next report as soon as it is due, or 0 after timeoutMs (no limit
    // when negative) without one.
    int read(unsigned char *buffer, std::size_t length, int timeoutMs) override;
    void close() override;
    // Nothing another bridge could share, so no lock.
    std::string path() const override { return zintoboard::status::board::simulatedPath; }

private:
    using Clock = std::chrono::steady_clock;

    int readWithin(unsigned char *buffer, std::size_t length, Clock::duration timeout);
    // Runs the board's pass at nextLoop and queues its reports.
    void runLoop();

    std::vector<SimulatedConnector> connectors;
    std::string boardName;
    Clock::duration period;
    std::optional<SimulatedBoard> board;
    Clock::time_point reset;
    Clock::time_point nextLoop;
    Clock::time_point lastSend;
    std::deque<std::pair<Clock::time_point, SimulatedBoard::Report>> queue;
};

// The simulated board for a selection of connector labels and catalogue
// display names (see simulatedConnectors) at rateHz loop passes a second
// (1 to 1000), announcing boardName (empty: none). Null, with a one-line
// error, for an unknown label or module or a rate out of range.
std::unique_ptr<HidDevice> makeSimulatedDevice(const std::vector<std::pair<std::string, std::string>> &selection,
                                               int rateHz, std::string &error, const std::string &boardName = {});
// One simulated board per board name of a selection whose labels may name
// their board ("left/A0", separator of bridgeoptions.h; "A0": the unnamed
// board), in the order the names first appear. Empty, with a one-line
// error, as above.
std::vector<std::unique_ptr<HidDevice>>
makeSimulatedDevices(const std::vector<std::pair<std::string, std::string>> &selection, int rateHz,
                     std::string &error);
