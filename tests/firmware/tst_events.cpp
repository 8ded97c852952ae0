// A generated sketch with on/off modules on the host, at the rate it was
// generated for (SAMPLE_RATE): their changes leave at once, their levels
// still go out every pass, and the analog stream keeps its period.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Zinto.h"
#include "arduino_host.h"

void setup();
void loop();

namespace {

const uint8_t knobSensor = 1;    // A0
const uint8_t buttonPin = 2;     // D2
const uint8_t buttonSensor = 5;
const uint64_t periodMicros = 1000000 / SAMPLE_RATE;

struct TimedRecord {
    uint64_t micros;  // when its report was sent
    float value;
};

// Every record of the sensor in the value reports sent so far, in order.
std::vector<TimedRecord> recordsOf(uint8_t sensor)
{
    std::vector<TimedRecord> records;
    for (const arduino_host::Report &report : arduino_host::reports()) {
        if (report.payload[0] != 0) {
            continue;
        }
        for (int r = 0; r < 10; r++) {
            const uint8_t *record = &report.payload[1 + 6 * r];
            if (record[0] == sensor) {
                float value;
                std::memcpy(&value, record + 2, 4);
                records.push_back({report.micros, value});
            }
        }
    }
    return records;
}

class Events : public ::testing::Test {
protected:
    // The board with the ATmega32U4's rough call costs, every sensor
    // answering; the button pressed and released `changes` times, at
    // moments that fall on every part of the pass.
    void run(int changes)
    {
        arduino_host::reset();
        Zinto = Zinto_();
        arduino_host::setCosts(arduino_host::atmega32u4Costs());
        for (uint8_t pin = 18; pin <= 21; pin++) {
            arduino_host::setAnalog(pin, 300);
        }
        for (int i = 0; i < changes; i++) {
            const uint64_t at = 100000 + uint64_t(i) * 23417;  // prime to the period
            arduino_host::setDigitalAt(at, buttonPin, (i + 1) % 2);
            changeTimes.push_back(at);
        }
        setup();
        arduino_host::runFor(100 + changes * 24, loop);
    }
    std::vector<uint64_t> changeTimes;
};

TEST_F(Events, AButtonChangeIsReportedWithinTwoMilliseconds)
{
    run(300);
    const std::vector<TimedRecord> button = recordsOf(buttonSensor);
    size_t next = 0;
    for (size_t i = 0; i < changeTimes.size(); i++) {
        const float level = float((i + 1) % 2);
        while (next < button.size() && (button[next].micros < changeTimes[i] || button[next].value != level)) {
            next++;
        }
        ASSERT_LT(next, button.size()) << "change " << i << " never reported";
        EXPECT_LE(button[next].micros - changeTimes[i], 2000u) << "change " << i;
    }
}

// A receiver that joins late still learns the level: it is in every pass,
// whether it changed or not.
TEST_F(Events, TheLevelStillGoesOutEveryPass)
{
    run(0);
    const std::vector<TimedRecord> button = recordsOf(buttonSensor);
    ASSERT_GE(button.size(), 2u);
    EXPECT_NEAR(double(button.size()), 100000.0 / periodMicros, 1.0);
    for (size_t i = 1; i < button.size(); i++) {
        EXPECT_EQ(button[i].micros - button[i - 1].micros, periodMicros) << "record " << i << " at " << button[i].micros;
    }
}

// The changes' extra reports move no pass: the knob's k-th report leaves
// k periods after the first, give or take the little a flush between
// drivers sends it early.
TEST_F(Events, TheAnalogStreamStaysOnItsPeriodWhileEventsGoOut)
{
    run(300);
    const std::vector<TimedRecord> knob = recordsOf(knobSensor);
    ASSERT_GE(knob.size(), 700u);
    for (size_t k = 1; k < knob.size(); k++) {
        const int64_t offset = int64_t(knob[k].micros - knob[0].micros) - int64_t(k * periodMicros);
        ASSERT_LE(offset, 0) << "report " << k;
        ASSERT_GE(offset, -100) << "report " << k;
    }
}

}  // namespace
