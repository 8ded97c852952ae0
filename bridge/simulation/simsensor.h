#pragma once

#include "drivers.h"

#include <cstdint>
#include <string>
#include <vector>

// The firmware drivers that a simulated module can stand behind, as the
// board's driver table gives them; each writes what its driver writes on a
// real board.
using SimulatedKind = zintoboard::SimulatedKind;

// A plausible sensor on one connector, moving with the board's clock.
// Values are a function of the time since reset, of the connector and of
// the board (so that two sensors of one kind differ, on one board or on
// two boards of different names); the only state is what the drivers
// themselves keep between passes: the ranger's last measurement, the IMU's
// two-step magnetometer measurement and the GPS sentence last seen. Passes
// come in time order.
class SimulatedSensor
{
public:
    // utcSecondsAtReset: the UTC time of day at the board's reset, for the
    // GPS; boardSeed: the board's own variation (see seedOf).
    SimulatedSensor(SimulatedKind kind, int connector, double utcSecondsAtReset = 0.0, std::uint64_t boardSeed = 0);

    // The variation of the board that announces boardName: 0 for a board
    // without a name, whose sensors read as they always have.
    static std::uint64_t seedOf(const std::string &boardName);

    // Whether the driver asks the runtime for the turn to wait for an echo
    // (only a ranger whose measuring cycle is over, or that has not
    // measured yet).
    bool wantsTurn(std::uint64_t micros) const;
    // The values the driver writes in the loop pass that starts micros after
    // reset, value ID 0 first; none when it writes nothing in that pass.
    // hasTurn: the runtime gave this sensor the turn in this pass.
    std::vector<float> read(std::uint64_t micros, bool hasTurn = false);

    SimulatedKind kind() const { return sensorKind; }
    int connector() const { return connectorNumber; }

private:
    std::vector<float> analog(double seconds, std::uint64_t micros) const;
    std::vector<float> digital(std::uint64_t micros) const;
    std::vector<float> ranger(std::uint64_t micros, bool hasTurn);
    std::vector<float> accelerometer(double seconds, std::uint64_t micros) const;
    std::vector<float> imu(double seconds, std::uint64_t micros);
    std::vector<float> gps(double seconds);

    SimulatedKind sensorKind;
    int connectorNumber;
    std::uint64_t seed;
    // Per connector and board, so that sensors of one kind do not move in step.
    double phase;
    double utcAtReset;
    // Ranger: the last distance and when it was measured.
    bool measured = false;
    std::uint64_t lastPing = 0;
    float distance = 0.0f;
    // IMU: start of the running magnetometer measurement in ms (-1: none)
    // and the last field read, as the driver keeps them.
    std::int64_t magnetometerStart = -1;
    bool magnetometerRead = false;
    float magnetometer[3] = {0.0f, 0.0f, 0.0f};
    // GPS: the UTC second of the last sentence the driver took.
    std::int64_t lastSentence;
};
