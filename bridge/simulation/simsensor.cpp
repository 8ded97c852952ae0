#include "simsensor.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double pi = 3.14159265358979323846;
constexpr double twoPi = 2.0 * pi;
constexpr double degreesPerRadian = 180.0 / pi;

// Noise from -1 to 1 that depends only on a count of time (microseconds,
// cycles, seconds), the connector, the board and what it is for
// (splitmix64), so that a pass at a given time always reads the same.
double noise(std::uint64_t tick, int connector, std::uint64_t seed, int salt)
{
    std::uint64_t z = tick * 0x9E3779B97F4A7C15ull + std::uint64_t(connector) * 0xBF58476D1CE4E5B9ull
                      + std::uint64_t(salt) * 0x94D049BB133111EBull + seed;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    return double(z >> 11) / double(1ull << 52) - 1.0;
}

long clampedRound(double value, long low, long high)
{
    return std::clamp(std::lround(value), low, high);
}

// A board held in a hand: slow rocking about all three axes, in radians,
// with the rates in radians per second.
struct Orientation
{
    double roll, pitch, yaw;
    double rollRate, pitchRate, yawRate;
};

Orientation orientationAt(double seconds, double phase)
{
    const double rollW = twoPi / 5.3, pitchW = twoPi / 7.1, yawW = twoPi / 11.0;
    return {0.30 * std::sin(rollW * seconds + phase),
            0.35 * std::sin(pitchW * seconds + phase),
            0.50 * std::sin(yawW * seconds + phase),
            0.30 * rollW * std::cos(rollW * seconds + phase),
            0.35 * pitchW * std::cos(pitchW * seconds + phase),
            0.50 * yawW * std::cos(yawW * seconds + phase)};
}

// A vector given in the room (z up) as the board's axes see it.
void toBoard(const Orientation &o, const double room[3], double board[3])
{
    double x = std::cos(o.yaw) * room[0] + std::sin(o.yaw) * room[1];
    double y = -std::sin(o.yaw) * room[0] + std::cos(o.yaw) * room[1];
    double z = room[2];
    const double x2 = std::cos(o.pitch) * x - std::sin(o.pitch) * z;
    z = std::sin(o.pitch) * x + std::cos(o.pitch) * z;
    x = x2;
    board[0] = x;
    board[1] = std::cos(o.roll) * y + std::sin(o.roll) * z;
    board[2] = -std::sin(o.roll) * y + std::cos(o.roll) * z;
}

// A sensor at rest reads 1 g upwards.
constexpr double gravity[3] = {0.0, 0.0, 1.0};
// The earth's field in microtesla at middle northern latitudes: north and
// down.
constexpr double earthField[3] = {22.0, 0.0, -42.0};

// Where the GPS stands: a fixed place and a drift of a few metres around it,
// in the module's ddmm.mmmm and dddmm.mmmm.
constexpr double latitude = 4807.038;
constexpr double longitude = 1131.000;
// A sentence reaches the driver this long after the second it reports.
constexpr double sentenceDelay = 0.1;
constexpr std::int64_t secondsPerDay = 86400;
// An ultrasonic ranger needs this long between pings.
constexpr std::uint64_t measuringCycleMs = 60;

double roundTo(double value, double step)
{
    return std::round(value / step) * step;
}

} // namespace

SimulatedSensor::SimulatedSensor(SimulatedKind kind, int connector, double utcSecondsAtReset, std::uint64_t boardSeed)
    : sensorKind(kind), connectorNumber(connector), seed(boardSeed),
      phase(0.7 * connector + twoPi * double(boardSeed % 1000) / 1000.0), utcAtReset(utcSecondsAtReset),
      lastSentence(std::int64_t(std::floor(utcSecondsAtReset - sentenceDelay)))
{
}

std::uint64_t SimulatedSensor::seedOf(const std::string &boardName)
{
    if (boardName.empty())
        return 0;
    // FNV-1a: the same name gives the same values in every run.
    std::uint64_t hash = 0xCBF29CE484222325ull;
    for (const char c : boardName)
        hash = (hash ^ std::uint64_t(static_cast<unsigned char>(c))) * 0x100000001B3ull;
    return hash;
}

bool SimulatedSensor::wantsTurn(std::uint64_t micros) const
{
    return sensorKind == SimulatedKind::Ranger && (!measured || micros / 1000 - lastPing >= measuringCycleMs);
}

std::vector<float> SimulatedSensor::read(std::uint64_t micros, bool hasTurn)
{
    const double seconds = double(micros) / 1e6;
    switch (sensorKind) {
    case SimulatedKind::Analog:
        return analog(seconds, micros);
    case SimulatedKind::Digital:
        return digital(micros);
    case SimulatedKind::Ranger:
        return ranger(micros, hasTurn);
    case SimulatedKind::Accelerometer:
        return accelerometer(seconds, micros);
    case SimulatedKind::Imu:
        return imu(seconds, micros);
    case SimulatedKind::Gps:
        return gps(seconds);
    case SimulatedKind::None:
        break;
    }
    return {};
}

std::vector<float> SimulatedSensor::analog(double seconds, std::uint64_t micros) const
{
    // Two waves of a few seconds around the middle, and the jitter of a
    // real converter.
    const double period = 2.5 + 0.9 * double((std::uint64_t(connectorNumber) + seed) % 5);
    const double level = 512.0 + 360.0 * std::sin(twoPi * seconds / period + phase)
                         + 110.0 * std::sin(twoPi * seconds / (0.29 * period) + 2.0 * phase)
                         + 6.0 * noise(micros, connectorNumber, seed, 0);
    return {float(clampedRound(level, 0, 1023))};
}

std::vector<float> SimulatedSensor::digital(std::uint64_t micros) const
{
    // One change in every second, at a moment of its own: the level stays
    // for up to two seconds.
    const std::uint64_t millis = micros / 1000;
    const std::uint64_t second = millis / 1000;
    const auto changeAt = std::uint64_t((noise(second, connectorNumber, seed, 1) + 1.0) * 500.0);
    const std::uint64_t changes = second + (millis % 1000 >= changeAt ? 1 : 0);
    return {float((changes + std::uint64_t(connectorNumber)) % 2)};
}

std::vector<float> SimulatedSensor::ranger(std::uint64_t micros, bool hasTurn)
{
    // A hand moving between about 30 cm and 1.7 m, measured only in a pass
    // with the turn; in between the driver repeats the last distance, and
    // before the first it writes nothing. It divides whole numbers.
    if (hasTurn) {
        const double seconds = double(micros) / 1e6;
        const double cm = 100.0 + 70.0 * std::sin(twoPi * seconds / 6.5 + phase) + 2.0 * noise(micros, connectorNumber, seed, 2);
        distance = float(long(cm));
        lastPing = micros / 1000;
        measured = true;
    }
    if (!measured)
        return {};
    return {distance};
}

std::vector<float> SimulatedSensor::accelerometer(double seconds, std::uint64_t micros) const
{
    double g[3];
    toBoard(orientationAt(seconds, phase), gravity, g);
    std::vector<float> values;
    for (int axis = 0; axis < 3; ++axis) {
        const long counts = clampedRound(g[axis] * 21.0 + 0.6 * noise(micros, connectorNumber, seed, 3 + axis), -32, 31);
        values.push_back(float(counts) / 21.0f);
    }
    return values;
}

std::vector<float> SimulatedSensor::imu(double seconds, std::uint64_t micros)
{
    const Orientation o = orientationAt(seconds, phase);
    double g[3];
    toBoard(o, gravity, g);
    const double rates[3] = {o.rollRate, o.pitchRate, o.yawRate};
    std::vector<float> values;
    // The driver's scaling of the raw 16-bit readings: +-16 g, +-2000 degrees/s.
    for (int axis = 0; axis < 3; ++axis) {
        const long raw = clampedRound(g[axis] * 2048.0 + 6.0 * noise(micros, connectorNumber, seed, 6 + axis), -32768, 32767);
        values.push_back(float(raw) * 16 / 32768);
    }
    for (int axis = 0; axis < 3; ++axis) {
        const double dps = rates[axis] * degreesPerRadian;
        const long raw = clampedRound(dps * 32768.0 / 2000.0 + 8.0 * noise(micros, connectorNumber, seed, 9 + axis),
                                      -32768, 32767);
        values.push_back(float(raw) * 2000 / 32768);
    }
    // The magnetometer measures in two steps: started in one pass, read in
    // the first pass more than 10 ms later; in between the last field stays.
    // The driver writes nothing before the first field is read.
    const auto millis = std::int64_t(micros / 1000);
    if (magnetometerStart == -1)
        magnetometerStart = millis;
    if (millis - magnetometerStart > 10) {
        double field[3];
        toBoard(o, earthField, field);
        for (int axis = 0; axis < 3; ++axis) {
            const long raw = clampedRound(field[axis] * 4096.0 / 1200.0 + 2.0 * noise(micros, connectorNumber, seed, 12 + axis),
                                          -32768, 32767);
            magnetometer[axis] = float(raw) * 1200 / 4096;
        }
        magnetometerStart = -1;
        magnetometerRead = true;
    }
    if (!magnetometerRead)
        return {};
    values.insert(values.end(), magnetometer, magnetometer + 3);
    return values;
}

std::vector<float> SimulatedSensor::gps(double seconds)
{
    // The module sends one RMC sentence a second; the driver writes when a
    // whole sentence has arrived, the fields as atof reads them.
    const auto second = std::int64_t(std::floor(utcAtReset + seconds - sentenceDelay));
    if (second <= lastSentence)
        return {};
    lastSentence = second;

    const std::int64_t timeOfDay = ((second % secondsPerDay) + secondsPerDay) % secondsPerDay;
    const std::int64_t hhmmss = timeOfDay / 3600 * 10000 + timeOfDay / 60 % 60 * 100 + timeOfDay % 60;
    const double s = double(second);
    const double lat = latitude + 0.004 * std::sin(twoPi * s / 600.0 + phase) + 0.0015 * std::sin(twoPi * s / 83.0);
    const double lon = longitude + 0.006 * std::sin(twoPi * s / 700.0 + phase) + 0.002 * std::sin(twoPi * s / 61.0);
    return {float(hhmmss), float(roundTo(lat, 1e-4)), float(roundTo(lon, 1e-4))};
}
