// Latency and rate of a generated sketch on the host, with the stand-in's
// rough ATmega32U4 call costs: the level of one connector (an analog one
// such as A0, or an on/off one such as D2) changes at random moments; for
// each change, the time until the first HID report that carries the new
// value, and the interval between reports that carry that connector at all.
//
//   bench_<selection>_<rate> LABEL CONNECTOR RATE
//
// Prints one line, starting with "LATENCY", and one with the goal; fails when
// a change arrives later than the goal, since the clock is simulated and the
// figures are the same on every machine: an on/off change within 2 ms, an
// analog one within one period of RATE plus the pass that reads and sends it.
#include "arduino_host.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

void setup();
void loop();

namespace {

const unsigned long runMillis = 60000;
const double onOffGoalMs = 2;
// What a pass of the longest selection takes to read and send, beyond the
// period the analog change waited for its pass.
const double passMs = 0.5;

// The connector whose changes are timed: A0 to A3 or D2 to D8.
struct Watched {
    bool analog;
    uint8_t pin;
    uint8_t sensor;
};

bool parseConnector(const char *name, Watched &watched)
{
    const int number = name[0] ? std::atoi(name + 1) : -1;
    if (name[0] == 'A' && number >= 0 && number <= 3) {
        watched = {true, uint8_t(18 + number), uint8_t(1 + number)};
        return true;
    }
    if (name[0] == 'D' && number >= 2 && number <= 8) {
        watched = {false, uint8_t(number), uint8_t(number + 3)};
        return true;
    }
    return false;
}

// Every sensor of every selection answers, so that each driver costs its
// usual time.
void scriptSensors()
{
    for (uint8_t pin = 18; pin <= 21; pin++) {
        arduino_host::setAnalog(pin, 100);
    }
    for (uint8_t pin = 2; pin <= 8; pin++) {
        arduino_host::setDigital(pin, 1);
    }
    arduino_host::setI2cRawRead(0x4C, {0x15, 0x2B, 0x1F});
}

// The value the watched sensor carries in this report, or -1.
float watchedValue(const arduino_host::Report &report, uint8_t sensor)
{
    if (report.payload[0] != 0) {
        return -1;
    }
    float value = -1;
    for (int r = 0; r < 10; r++) {
        const uint8_t *record = &report.payload[1 + 6 * r];
        if (record[0] == sensor) {
            std::memcpy(&value, record + 2, 4);
        }
    }
    return value;
}

double percentile(std::vector<double> values, double p)
{
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(p * values.size()))];
}

}  // namespace

int main(int argc, char *argv[])
{
    Watched watched;
    const int rate = argc == 4 ? std::atoi(argv[3]) : 0;
    if (argc != 4 || !parseConnector(argv[2], watched) || rate <= 0) {
        std::fprintf(stderr, "usage: %s LABEL CONNECTOR (A0 to A3, D2 to D8) RATE\n", argv[0]);
        return 2;
    }
    const char *label = argv[1];
    const char *connector = argv[2];
    arduino_host::reset();
    arduino_host::setCosts(arduino_host::atmega32u4Costs());
    scriptSensors();

    // Changes 150 to 250 ms apart, longer than any latency measured, at
    // moments unrelated to the loop's passes.
    std::mt19937 random(20261215);
    std::uniform_int_distribution<uint64_t> gap(150000, 250000);
    struct Change {
        uint64_t micros;
        int value;
    };
    std::vector<Change> changes;
    for (uint64_t at = 1000000 + gap(random); at < (runMillis - 1000) * 1000ull; at += gap(random)) {
        // On/off levels alternate, starting from the 1 scriptSensors() set.
        const int value = watched.analog ? 200 + int(changes.size() % 600) : int(changes.size() % 2);
        changes.push_back({at, value});
        if (watched.analog) {
            arduino_host::setAnalogAt(at, watched.pin, value);
        } else {
            arduino_host::setDigitalAt(at, watched.pin, value);
        }
    }

    setup();
    arduino_host::runFor(runMillis, loop);

    const std::vector<arduino_host::Report> &reports = arduino_host::reports();
    std::vector<double> latencies, intervals;
    uint64_t lastReport = 0;
    for (const arduino_host::Report &report : reports) {
        if (watchedValue(report, watched.sensor) >= 0 && report.micros > 1000000) {
            if (lastReport) {
                intervals.push_back((report.micros - lastReport) / 1000.0);
            }
            lastReport = report.micros;
        }
    }
    size_t next = 0;
    for (const Change &change : changes) {
        while (next < reports.size() && reports[next].micros < change.micros) {
            next++;
        }
        for (size_t i = next; i < reports.size(); i++) {
            if (watchedValue(reports[i], watched.sensor) == change.value) {
                latencies.push_back((reports[i].micros - change.micros) / 1000.0);
                break;
            }
        }
    }
    if (latencies.size() != changes.size() || intervals.empty()) {
        std::printf("LATENCY %s: %zu of %zu changes arrived\n", label, latencies.size(), changes.size());
        return 1;
    }
    double sum = 0;
    for (double interval : intervals) {
        sum += interval;
    }
    std::printf("LATENCY %s: %s change to report p50 %.2f ms, max %.2f ms (%zu changes); "
                "%s in a report every %.2f ms (max %.1f ms)\n",
                label, connector, percentile(latencies, 0.5), *std::max_element(latencies.begin(), latencies.end()),
                latencies.size(), connector, sum / intervals.size(),
                *std::max_element(intervals.begin(), intervals.end()));
    const double longest = *std::max_element(latencies.begin(), latencies.end());
    const double goal = watched.analog ? 1000.0 / rate + passMs : onOffGoalMs;
    const bool met = longest <= goal;
    std::printf("GOAL %s: %s change to report max %.2f ms, goal at most %.2f ms: %s\n", label, connector, longest,
                goal, met ? "met" : "MISSED");
    return met ? 0 : 1;
}
