// Latency and rate of a generated sketch on the host, with the stand-in's
// rough ATmega32U4 call costs: A0's level changes at random moments; for
// each change, the time until the first HID report that carries the new
// value, and the interval between reports that carry A0 at all.
//
//   bench_<selection>_<rate> LABEL
//
// Prints one line, starting with "LATENCY".
#include "arduino_host.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

void setup();
void loop();

namespace {

const unsigned long runMillis = 60000;
const uint8_t knobPin = 18;  // A0
const uint8_t knobSensor = 1;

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

// The value A0 carries in this report, or -1.
float knobValue(const arduino_host::Report &report)
{
    if (report.payload[0] != 0) {
        return -1;
    }
    float value = -1;
    for (int r = 0; r < 10; r++) {
        const uint8_t *record = &report.payload[1 + 6 * r];
        if (record[0] == knobSensor) {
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
    const char *label = argc > 1 ? argv[1] : "sketch";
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
        const int value = 200 + int(changes.size() % 600);
        changes.push_back({at, value});
        arduino_host::setAnalogAt(at, knobPin, value);
    }

    setup();
    arduino_host::runFor(runMillis, loop);

    const std::vector<arduino_host::Report> &reports = arduino_host::reports();
    std::vector<double> latencies, intervals;
    uint64_t lastKnobReport = 0;
    for (const arduino_host::Report &report : reports) {
        if (knobValue(report) >= 0 && report.micros > 1000000) {
            if (lastKnobReport) {
                intervals.push_back((report.micros - lastKnobReport) / 1000.0);
            }
            lastKnobReport = report.micros;
        }
    }
    size_t next = 0;
    for (const Change &change : changes) {
        while (next < reports.size() && reports[next].micros < change.micros) {
            next++;
        }
        for (size_t i = next; i < reports.size(); i++) {
            if (knobValue(reports[i]) == change.value) {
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
    std::printf("LATENCY %s: A0 change to report p50 %.1f ms, max %.1f ms (%zu changes); "
                "A0 in a report every %.2f ms (max %.1f ms)\n",
                label, percentile(latencies, 0.5), *std::max_element(latencies.begin(), latencies.end()),
                latencies.size(), sum / intervals.size(), *std::max_element(intervals.begin(), intervals.end()));
    return 0;
}
