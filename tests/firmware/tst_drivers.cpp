// The driver templates as shipped, each included in a connector namespace
// the way a generated sketch includes them, on the host.
#include <gtest/gtest.h>

#include <Wire.h>
#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "Zinto.h"
#include "arduino_host.h"
#include "fresh_board.h"
#include "report_decoding.h"
#include "table_cases.h"

// Two connectors share analog-generic.h; gps.h and imu-9dof.h both define
// `buffer`. All of it must compile side by side.
namespace ConA0 {
uint8_t connector = 1;
uint8_t PIN_A = 18;
uint8_t PIN_B = 18;
#include "analog-generic.h"
}  // namespace ConA0

namespace ConA2 {
uint8_t connector = 3;
uint8_t PIN_A = 20;
uint8_t PIN_B = 20;
#include "analog-generic.h"
}  // namespace ConA2

namespace ConD2 {
uint8_t connector = 5;
uint8_t PIN_A = 2;
uint8_t PIN_B = 3;
#include "digital-generic.h"
}  // namespace ConD2

namespace ConD3 {
uint8_t connector = 6;
uint8_t PIN_A = 3;
uint8_t PIN_B = 4;
const bool ECHO_BY_INTERRUPT = false;
#include "us-ranger.h"
}  // namespace ConD3

// Three more rangers, for the test of rangers taking turns.
namespace ConD4 {
uint8_t connector = 7;
uint8_t PIN_A = 4;
uint8_t PIN_B = 5;
const bool ECHO_BY_INTERRUPT = false;
#include "us-ranger.h"
}  // namespace ConD4

namespace ConD5 {
uint8_t connector = 8;
uint8_t PIN_A = 5;
uint8_t PIN_B = 6;
const bool ECHO_BY_INTERRUPT = false;
#include "us-ranger.h"
}  // namespace ConD5

namespace ConD6 {
uint8_t connector = 9;
uint8_t PIN_A = 6;
uint8_t PIN_B = 7;
const bool ECHO_BY_INTERRUPT = false;
#include "us-ranger.h"
}  // namespace ConD6

// Rangers timed by interrupt: an external one on D7, the pin change on D8.
namespace ConD7 {
uint8_t connector = 10;
uint8_t PIN_A = 7;
uint8_t PIN_B = 8;
const bool ECHO_BY_INTERRUPT = true;
#include "us-ranger.h"
}  // namespace ConD7

namespace RangerD8 {
uint8_t connector = 11;
uint8_t PIN_A = 8;
uint8_t PIN_B = 9;
const bool ECHO_BY_INTERRUPT = true;
#include "us-ranger.h"
}  // namespace RangerD8

namespace ConD8 {
uint8_t connector = 11;
uint8_t PIN_A = 8;
uint8_t PIN_B = 9;
#include "dummy.h"
}  // namespace ConD8

namespace ConI2C1 {
uint8_t connector = 12;
uint8_t PIN_A = 2;
uint8_t PIN_B = 3;
#include "accelerometer.h"
}  // namespace ConI2C1

// A second accelerometer, on the same bus.
namespace ConI2C3 {
uint8_t connector = 14;
uint8_t PIN_A = 2;
uint8_t PIN_B = 3;
#include "accelerometer.h"
}  // namespace ConI2C3

namespace ConI2C2 {
uint8_t connector = 13;
uint8_t PIN_A = 2;
uint8_t PIN_B = 3;
#include "imu-9dof.h"
}  // namespace ConI2C2

namespace ConUART {
uint8_t connector = 16;
uint8_t PIN_A = 0;
uint8_t PIN_B = 1;
#include "gps.h"
}  // namespace ConUART

namespace {

using Records = std::vector<ValueRecord>;

class Driver : public FreshBoard {
protected:
    // What the drivers wrote since the last call: a full batch of filler
    // records pushes any partial one out.
    static Records written()
    {
        const uint8_t filler = 0xEE;
        for (int i = 0; i < 9; i++) {
            Zinto.write(filler, 0, 0);
        }
        Records records;
        for (const ValueRecord &record : valueRecords()) {
            if (record.sensor != filler) {
                records.push_back(record);
            }
        }
        arduino_host::clearReports();
        Zinto = Zinto_();
        return records;
    }
};

// --- analog-generic.h, digital-generic.h, dummy.h

struct PinCase {
    const char *name;
    int reading;
};

class AnalogGeneric : public Driver, public ::testing::WithParamInterface<PinCase> {};

TEST_P(AnalogGeneric, WritesTheReadingOfItsOwnPin)
{
    arduino_host::setAnalog(18, GetParam().reading);
    arduino_host::setAnalog(20, 1023 - GetParam().reading);
    ConA0::setup();
    ConA2::setup();
    ConA0::loop();
    ConA2::loop();
    EXPECT_EQ(written(), (Records{{1, 0, float(GetParam().reading)},
                                  {3, 0, float(1023 - GetParam().reading)}}));
}

INSTANTIATE_TEST_SUITE_P(Driver, AnalogGeneric,
                         ::testing::Values(PinCase{"zero", 0}, PinCase{"middle", 512},
                                           PinCase{"full_scale", 1023}),
                         caseName<PinCase>);

class DigitalGeneric : public Driver, public ::testing::WithParamInterface<PinCase> {};

TEST_P(DigitalGeneric, WritesTheLevelAndSetsNoPinMode)
{
    arduino_host::setDigital(2, GetParam().reading);
    ConD2::setup();
    ConD2::loop();
    EXPECT_EQ(written(), (Records{{5, 0, float(GetParam().reading)}}));
    EXPECT_TRUE(arduino_host::pinEvents().empty());
}

INSTANTIATE_TEST_SUITE_P(Driver, DigitalGeneric,
                         ::testing::Values(PinCase{"low", 0}, PinCase{"high", 1}),
                         caseName<PinCase>);

TEST_F(Driver, DummyWritesOneTwoThreeOnValueIdsOneToThree)
{
    ConD8::setup();
    ConD8::loop();
    ConD8::loop();
    EXPECT_EQ(written(), (Records{{11, 1, 1}, {11, 2, 2}, {11, 3, 3}, {11, 1, 1}, {11, 2, 2}, {11, 3, 3}}));
}

// --- us-ranger.h
// A ranger gets its turn to wait for the echo one pass after it asked;
// Zinto.pace(0) ends a pass without waiting.

class UsRanger : public Driver {
protected:
    void SetUp() override
    {
        Driver::SetUp();
        for (void (*setup)() : {ConD3::setup, ConD4::setup, ConD5::setup, ConD6::setup}) {
            setup();
        }
    }

    // Two passes: the first asks for the turn, the second measures.
    static void measure()
    {
        ConD3::loop();
        Zinto.pace(0);
        ConD3::loop();
    }
};

struct EchoCase {
    const char *name;
    unsigned long echoMicros;  // 0: no echo
    float distance;
};

class UsRangerEcho : public UsRanger, public ::testing::WithParamInterface<EchoCase> {};

TEST_P(UsRangerEcho, HalvesTheEchoTimeInCentimetres)
{
    arduino_host::setPulse(3, GetParam().echoMicros);
    measure();
    EXPECT_EQ(written(), (Records{{6, 0, GetParam().distance}}));
}

INSTANTIATE_TEST_SUITE_P(Driver, UsRangerEcho,
                         ::testing::Values(EchoCase{"echo_580us", 580, 10},
                                           EchoCase{"echo_1000us", 1000, 17},
                                           EchoCase{"five_metres", 29000, 500},
                                           EchoCase{"no_echo", 0, 0},
                                           EchoCase{"echo_after_the_time_out", 40000, 0}),
                         caseName<EchoCase>);

TEST_F(UsRanger, TriggersWithAShortPulseThenListens)
{
    ConD3::loop();
    Zinto.pace(0);
    EXPECT_TRUE(arduino_host::pinEvents().empty());  // only asked for the turn
    ConD3::loop();
    using E = arduino_host::PinEvent;
    const std::vector<E> &events = arduino_host::pinEvents();
    ASSERT_EQ(events.size(), 5u);
    const E expected[] = {{E::Mode, 3, OUTPUT, 0}, {E::Write, 3, LOW, 0}, {E::Write, 3, HIGH, 2},
                          {E::Write, 3, LOW, 7}, {E::Mode, 3, INPUT, 7}};
    for (size_t i = 0; i < events.size(); i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(events[i].kind, expected[i].kind);
        EXPECT_EQ(events[i].pin, expected[i].pin);
        EXPECT_EQ(events[i].value, expected[i].value);
        EXPECT_EQ(events[i].micros, expected[i].micros);
    }
}

// Without an echo one pass must not hold up the board's other connectors
// for the core's default second.
TEST_F(UsRanger, WithoutEchoGivesUpAfterAboutThirtyMilliseconds)
{
    measure();
    EXPECT_GE(micros(), 29000ul);
    EXPECT_LE(micros(), 31000ul);
}

// Pings at least 60 ms apart; every pass in between reports the last distance.
TEST_F(UsRanger, MeasuresOncePerCycleAndRepeatsTheLastDistanceInBetween)
{
    arduino_host::setPulse(3, 580);
    measure();
    arduino_host::setPulse(3, 1160);
    Records expected{{6, 0, 10}};
    for (int pass = 1; pass <= 8; pass++) {
        arduino_host::advanceMillis(10);
        Zinto.pace(0);
        ConD3::loop();
        // 60 ms after the first ping it asks; the turn comes a pass later.
        expected.push_back({6, 0, pass < 7 ? 10.0f : 20.0f});
    }
    EXPECT_EQ(written(), expected);
    int pings = 0;
    for (const arduino_host::PinEvent &e : arduino_host::pinEvents()) {
        pings += e.kind == arduino_host::PinEvent::Write && e.value == HIGH;
    }
    EXPECT_EQ(pings, 2);
}

// Four silent rangers and a knob, paced at 100 Hz: no pass waits for more
// than one echo, and the knob's reading leaves before the wait, so the knob
// reports at least every 30 ms, one wait (it was 130 ms with every ranger
// waiting in every pass), and every ranger gets its turn in rotation.
TEST_F(UsRanger, SilentRangersTakeTurnsAndKeepTheOthersAtRate)
{
    Zinto.begin();
    const unsigned long seconds = 3;
    while (arduino_host::now() < seconds * 1000000) {
        ConA0::loop();
        ConD3::loop();
        ConD4::loop();
        ConD5::loop();
        ConD6::loop();
        Zinto.flush();
        Zinto.pace(10000);
    }
    unsigned long lastKnob = 0, longestGap = 0;
    for (const arduino_host::Report &report : arduino_host::reports()) {
        if (report.payload[0] == 0 && report.payload[1] == 1) {
            longestGap = std::max(longestGap, (unsigned long)report.micros - lastKnob);
            lastKnob = report.micros;
        }
    }
    EXPECT_LE(longestGap, 30100ul);
    std::map<uint8_t, int> pings;
    for (const arduino_host::PinEvent &e : arduino_host::pinEvents()) {
        pings[e.pin] += e.kind == arduino_host::PinEvent::Write && e.value == HIGH;
    }
    // A turn of 30 ms each, four in rotation: about every 120 ms.
    for (uint8_t pin = 3; pin <= 6; pin++) {
        EXPECT_GE(pings[pin], int(seconds * 1000 / 130)) << "pin " << int(pin);
    }
}

// The interrupt's way, on D7 (external interrupt) and D8 (pin change): a
// pass pings and goes on; the edges of the echo, delivered while time
// passes, give the distance a later pass reports.
struct InterruptRangerCase {
    const char *name;
    uint8_t connector;
    uint8_t pin;
    void (*setup)();
    void (*loop)();
};

struct InterruptEchoCase {
    const char *name;
    unsigned long echoMicros;  // 0: no echo
    float distance;
    unsigned long reportedAfterMillis;  // first pass that reports, after the ping
};

class UsRangerInterrupt
    : public Driver,
      public ::testing::WithParamInterface<std::tuple<InterruptRangerCase, InterruptEchoCase>> {};

TEST_P(UsRangerInterrupt, TimesTheEchoWithoutWaiting)
{
    const InterruptRangerCase &ranger = std::get<0>(GetParam());
    const InterruptEchoCase &echo = std::get<1>(GetParam());
    arduino_host::setPulse(ranger.pin, echo.echoMicros);
    ranger.setup();
    Records expected;
    unsigned long longestPass = 0;
    // Passes of 1 ms; the ranger writes nothing before its first distance.
    for (unsigned long pass = 0; pass <= echo.reportedAfterMillis; pass++) {
        const uint64_t start = arduino_host::now();
        ranger.loop();
        longestPass = std::max(longestPass, (unsigned long)(arduino_host::now() - start));
        if (pass == echo.reportedAfterMillis) {
            expected.push_back({ranger.connector, 0, echo.distance});
        }
        EXPECT_EQ(written(), expected) << "pass " << pass;
        expected.clear();
        arduino_host::advanceMicros(1000 - (arduino_host::now() - start));
    }
    EXPECT_LT(longestPass, 50ul);  // the ping, not the echo
}

INSTANTIATE_TEST_SUITE_P(
    Driver, UsRangerInterrupt,
    ::testing::Combine(
        ::testing::Values(InterruptRangerCase{"D7", 10, 7, ConD7::setup, ConD7::loop},
                          InterruptRangerCase{"D8", 11, 8, RangerD8::setup, RangerD8::loop}),
        ::testing::Values(InterruptEchoCase{"echo_580us", 580, 10, 1},
                          InterruptEchoCase{"five_metres", 29000, 500, 30},
                          InterruptEchoCase{"no_echo", 0, 0, 60},
                          InterruptEchoCase{"echo_after_the_time_out", 40000, 0, 41})),
    [](const ::testing::TestParamInfo<std::tuple<InterruptRangerCase, InterruptEchoCase>> &info) {
        return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
    });

// Pings stay a measuring cycle apart, and edges during the ping itself (the
// pin is an output then) are not taken for an echo.
TEST_F(Driver, InterruptRangerPingsOncePerCycle)
{
    arduino_host::setPulse(7, 1160);
    ConD7::setup();
    for (int pass = 0; pass < 130; pass++) {
        ConD7::loop();
        arduino_host::advanceMillis(1);
    }
    int pings = 0;
    for (const arduino_host::PinEvent &e : arduino_host::pinEvents()) {
        pings += e.kind == arduino_host::PinEvent::Write && e.value == HIGH;
    }
    EXPECT_EQ(pings, 3);  // at 0, 60 and 120 ms
    const Records records = written();
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(records.back(), (ValueRecord{10, 0, 20}));
}

// --- accelerometer.h

struct AccelCase {
    const char *name;
    std::vector<uint8_t> bytes;  // X, Y, Z as the device sends them
    float x, y, z;              // in g
};

class Accelerometer : public Driver, public ::testing::WithParamInterface<AccelCase> {};

TEST_P(Accelerometer, TakesSixBitTwosComplementAt21CountsPerG)
{
    const AccelCase &c = GetParam();
    arduino_host::setI2cRawRead(0x4C, c.bytes);
    ConI2C1::setup();
    ConI2C1::loop();
    const Records records = written();
    ASSERT_EQ(records.size(), 3u);
    const float expected[] = {c.x, c.y, c.z};
    for (uint8_t i = 0; i < 3; i++) {
        EXPECT_EQ(records[i].sensor, 12);
        EXPECT_EQ(records[i].valueID, i);
        EXPECT_NEAR(records[i].value, expected[i], 0.0005) << "axis " << int(i);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Driver, Accelerometer,
    ::testing::Values(AccelCase{"largest_and_smallest", {0x1F, 0x20, 0x3F}, 1.476f, -1.524f, -0.048f},
                      AccelCase{"bit_6_dropped", {0x41, 0x00, 0xC1}, 0.048f, 0.0f, 0.048f},
                      AccelCase{"axes_in_order", {0x15, 0x00, 0x2B}, 1.0f, 0.0f, -1.0f}),
    caseName<AccelCase>);

// Fast mode, and a bus that hangs is reset after 3 ms.
TEST_F(Driver, AccelerometerSetupStartsTheBusAndTheDeviceAt120SamplesPerSecond)
{
    arduino_host::setI2cRawRead(0x4C, {});
    ConI2C1::setup();
    const std::vector<arduino_host::I2cTransmission> expected{
        {0x4C, {0x07, 0x00}, 0}, {0x4C, {0x08, 0x00}, 0}, {0x4C, {0x07, 0x01}, 0}};
    const auto &sent = arduino_host::i2cTransmissions();
    ASSERT_EQ(sent.size(), expected.size());
    for (size_t i = 0; i < sent.size(); i++) {
        EXPECT_EQ(sent[i].address, expected[i].address);
        EXPECT_EQ(sent[i].bytes, expected[i].bytes);
    }
    EXPECT_EQ(arduino_host::serialBaud(), 9600ul);
    EXPECT_EQ(arduino_host::i2cClock(), 400000u);
    EXPECT_EQ(arduino_host::i2cTimeout(), 3000u);
    EXPECT_TRUE(arduino_host::i2cResetsOnTimeout());
}

// Nothing while the device does not answer or answers short; its set-up is
// tried again every 500 ms.
TEST_F(Driver, AccelerometerWritesNothingWhileAbsentAndResumesWhenItAnswers)
{
    ConI2C3::setup();  // no device
    ConI2C3::loop();
    arduino_host::setI2cRawRead(0x4C, {0x15, 0x2B, 0x00});
    arduino_host::advanceMillis(499);
    ConI2C3::loop();
    EXPECT_TRUE(written().empty());

    arduino_host::clearI2cTransmissions();
    arduino_host::advanceMillis(1);
    ConI2C3::loop();
    EXPECT_EQ(written(), (Records{{14, 0, 1}, {14, 1, -1}, {14, 2, 0}}));
    EXPECT_EQ(arduino_host::i2cTransmissions().size(), 3u);  // the set-up once more

    arduino_host::setI2cRawRead(0x4C, {0x01});  // a partial reading counts as none
    ConI2C3::loop();
    arduino_host::setI2cRawRead(0x4C, {0x15, 0x15, 0x15});
    arduino_host::advanceMillis(100);
    ConI2C3::loop();
    EXPECT_TRUE(written().empty());
    arduino_host::advanceMillis(400);
    ConI2C3::loop();
    EXPECT_EQ(written(), (Records{{14, 0, 1}, {14, 1, 1}, {14, 2, 1}}));
}

TEST_F(Driver, AccelerometerReadsARegister)
{
    arduino_host::setI2cRegisters(0x4C, 0x03, {0x2A});
    EXPECT_EQ(ConI2C1::read(0x03), 0x2A);
}

// --- imu-9dof.h
// The magnetometer's state is a function-local static of the template, so
// every test here ends with its measurement read (magnetometer idle).

class Imu : public Driver {
protected:
    static void setMotion(int16_t accel[3], int16_t gyro[3])
    {
        std::vector<uint8_t> bytes;
        auto bigEndian = [&bytes](int16_t v) {
            bytes.push_back(uint16_t(v) >> 8);
            bytes.push_back(uint16_t(v) & 0xFF);
        };
        for (int i = 0; i < 3; i++) {
            bigEndian(accel[i]);
        }
        bigEndian(0x7F7F);  // temperature, not reported
        for (int i = 0; i < 3; i++) {
            bigEndian(gyro[i]);
        }
        arduino_host::setI2cRegisters(0x68, 0x3B, bytes);
    }

    static void setCompass(int16_t mag[3])
    {
        std::vector<uint8_t> bytes;
        for (int i = 0; i < 3; i++) {
            bytes.push_back(uint16_t(mag[i]) & 0xFF);
            bytes.push_back(uint16_t(mag[i]) >> 8);
        }
        arduino_host::setI2cRegisters(0x0C, 0x03, bytes);
    }

    // Two passes: one starts the magnetometer, one 11 ms later reads it.
    static Records measure()
    {
        ConI2C2::loop();
        written();
        arduino_host::advanceMillis(11);
        ConI2C2::loop();
        return written();
    }
};

struct ImuCase {
    const char *name;
    int16_t accel[3], gyro[3], mag[3];  // raw X, Y, Z
    float expected[9];                  // g, degrees per second, microtesla
};

class ImuScaling : public Imu, public ::testing::WithParamInterface<ImuCase> {};

TEST_P(ImuScaling, ScalesRawReadingsToUnits)
{
    ImuCase c = GetParam();
    setMotion(c.accel, c.gyro);
    setCompass(c.mag);
    ConI2C2::setup();
    Records expected;
    for (uint8_t i = 0; i < 9; i++) {
        expected.push_back({13, i, c.expected[i]});
    }
    EXPECT_EQ(measure(), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Driver, ImuScaling,
    ::testing::Values(ImuCase{"one_g_1000_dps_1200_uT",
                              {2048, -2048, 1024}, {16384, -16384, 8192}, {4096, -4096, 2048},
                              {1, -1, 0.5f, 1000, -1000, 500, 1200, -1200, 600}},
                      ImuCase{"extremes_and_single_steps",
                              {-32768, 0, 1}, {-32768, 0, 1}, {1, -1, 0},
                              {-16, 0, 16 / 32768.0f, -2000, 0, 2000 / 32768.0f,
                               0.29296875f, -0.29296875f, 0}}),
    caseName<ImuCase>);

TEST_F(Imu, InitialisationSetsOnlyItsFieldsAndRepeatsDuringTheFirst100ms)
{
    arduino_host::setI2cRegisters(0x68, 0x1B, {0x09, 0xE0});  // gyro, accelerometer config
    arduino_host::setI2cRegisters(0x68, 0x6B, {0xC6});        // power: reset, sleep, clock 6
    arduino_host::setI2cRegisters(0x0C, 0x00, {});
    ConI2C2::setup();
    EXPECT_EQ(arduino_host::i2cRegister(0x68, 0x6B), 0x81);  // awake, PLL with X gyro
    EXPECT_EQ(arduino_host::i2cRegister(0x68, 0x1B), 0x19);  // +-2000 degrees per second
    EXPECT_EQ(arduino_host::i2cRegister(0x68, 0x1C), 0xF8);  // +-16 g

    auto gyroConfigWrites = [] {
        int writes = 0;
        for (const auto &t : arduino_host::i2cTransmissions()) {
            writes += t.address == 0x68 && t.bytes.size() == 2 && t.bytes[0] == 0x1B;
        }
        return writes;
    };
    const int afterSetup = gyroConfigWrites();
    arduino_host::advanceMillis(99);
    ConI2C2::loop();
    EXPECT_EQ(gyroConfigWrites(), afterSetup + 1);
    arduino_host::advanceMillis(1);
    ConI2C2::loop();
    EXPECT_EQ(gyroConfigWrites(), afterSetup + 1);
    arduino_host::advanceMillis(10);
    ConI2C2::loop();  // 11 ms after the start: read, idle again
}

TEST_F(Imu, MagnetometerIsReadOnTheFirstPassMoreThan10msAfterItsStart)
{
    int16_t zero[3] = {0, 0, 0};
    int16_t first[3] = {100, 200, 300};
    int16_t second[3] = {400, 500, 600};
    setMotion(zero, zero);
    setCompass(first);
    ConI2C2::setup();
    measure();

    arduino_host::advanceMillis(1000);
    const size_t sentBefore = arduino_host::i2cTransmissions().size();
    ConI2C2::loop();  // starts a measurement
    const auto sent = [sentBefore](uint8_t address, std::vector<uint8_t> bytes) {
        const auto &all = arduino_host::i2cTransmissions();
        for (size_t i = sentBefore; i < all.size(); i++) {
            if (all[i].address == address && all[i].bytes == bytes) {
                return true;
            }
        }
        return false;
    };
    EXPECT_TRUE(sent(0x68, {0x37, 0x02}));  // bypass to the magnetometer
    EXPECT_TRUE(sent(0x0C, {0x0A, 0x01}));  // single measurement
    setCompass(second);
    arduino_host::advanceMillis(10);
    ConI2C2::loop();  // exactly 10 ms: the previous values once more
    arduino_host::advanceMillis(1);
    ConI2C2::loop();
    const Records records = written();
    ASSERT_EQ(records.size(), 27u);
    const auto mag = [&records](int pass) {
        return std::vector<float>{records[9 * pass + 6].value, records[9 * pass + 7].value,
                                  records[9 * pass + 8].value};
    };
    const std::vector<float> before{100 * 1200 / 4096.0f, 200 * 1200 / 4096.0f, 300 * 1200 / 4096.0f};
    const std::vector<float> after{400 * 1200 / 4096.0f, 500 * 1200 / 4096.0f, 600 * 1200 / 4096.0f};
    EXPECT_EQ(mag(0), before);
    EXPECT_EQ(mag(1), before);
    EXPECT_EQ(mag(2), after);
}

struct AbsentCase {
    const char *name;
    bool unit, magnetometer;  // which of them answers at first
};

class ImuAbsent : public Imu, public ::testing::WithParamInterface<AbsentCase> {};

// Nothing at all while either part does not answer (the bridge sends the
// unit only with its last channel, a magnetometer one); all nine once both
// answer again, from the first magnetometer reading on.
TEST_P(ImuAbsent, WritesNothingUntilBothAnswer)
{
    int16_t accel[3] = {2048, 0, 0}, gyro[3] = {0, 16384, 0}, mag[3] = {0, 0, 4096};
    const AbsentCase &c = GetParam();
    if (c.unit) {
        setMotion(accel, gyro);
    }
    if (c.magnetometer) {
        setCompass(mag);
    }
    ConI2C2::setup();
    arduino_host::advanceMillis(100);
    for (int pass = 0; pass < 400; pass++) {
        ConI2C2::loop();
        arduino_host::advanceMillis(1);
    }
    EXPECT_TRUE(written().empty());

    setMotion(accel, gyro);
    setCompass(mag);
    for (int pass = 0; pass < 120; pass++) {
        ConI2C2::loop();
        arduino_host::advanceMillis(1);
    }
    const Records records = written();
    ASSERT_GE(records.size(), 9u);
    const Records first(records.begin(), records.begin() + 9);
    EXPECT_EQ(first, (Records{{13, 0, 1}, {13, 1, 0}, {13, 2, 0}, {13, 3, 0}, {13, 4, 1000},
                              {13, 5, 0}, {13, 6, 0}, {13, 7, 0}, {13, 8, 1200}}));
}

INSTANTIATE_TEST_SUITE_P(Driver, ImuAbsent,
                         ::testing::Values(AbsentCase{"no_unit", false, false},
                                           AbsentCase{"no_magnetometer", true, false}),
                         caseName<AbsentCase>);

// A bus that hangs costs each module one time-out of 3 ms, then nothing
// until its next try; both report again once the bus works.
TEST_F(Imu, StuckBusCostsOneTimeOutPerModuleAndRecovers)
{
    int16_t accel[3] = {2048, 0, 0}, gyro[3] = {0, 0, 0}, mag[3] = {0, 0, 0};
    setMotion(accel, gyro);
    setCompass(mag);
    arduino_host::setI2cRawRead(0x4C, {0x15, 0x15, 0x15});
    ConI2C1::setup();
    ConI2C2::setup();
    arduino_host::advanceMillis(100);
    measure();

    arduino_host::setI2cStuck(true);
    for (int pass = 0; pass < 1000; pass++) {
        const uint64_t start = arduino_host::now();
        ConI2C1::loop();
        ConI2C2::loop();
        ASSERT_LE(arduino_host::now() - start, 6000u) << "pass " << pass;
        arduino_host::advanceMillis(1);
    }
    EXPECT_TRUE(written().empty());

    arduino_host::setI2cStuck(false);
    for (int pass = 0; pass < 600; pass++) {
        ConI2C1::loop();
        ConI2C2::loop();
        arduino_host::advanceMillis(1);
    }
    std::map<uint8_t, int> records;
    for (const ValueRecord &record : written()) {
        records[record.sensor]++;
    }
    EXPECT_GT(records[12], 0);
    EXPECT_GT(records[13], 0);
}

// --- gps.h

const std::string rmcExample =
    "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A\r\n";

// "$", the body, "*", its checksum and the line end.
std::string sentence(const std::string &body)
{
    uint8_t sum = 0;
    for (char c : body) {
        sum ^= uint8_t(c);
    }
    char hex[3];
    std::snprintf(hex, sizeof hex, "%02X", sum);
    return "$" + body + "*" + hex + "\r\n";
}

// The fields of an RMC sentence after its position.
const std::string rmcTail = ",022.4,084.4,230394,003.1,W";

struct GpsCase {
    const char *name;
    std::string input;
    Records records;
};

class Gps : public Driver, public ::testing::WithParamInterface<GpsCase> {};

// 83 bytes with the line end: one more than the buffer holds.
const std::string tooLong = sentence("GPRMC,000001." + std::string(12, '0') + ",A,4807.038,N,01131.000,E" + rmcTail);
// 82 bytes: just fits.
const std::string longest = sentence("GPRMC,000004." + std::string(11, '0') + ",A,4807.038,N,01131.000,E" + rmcTail);
const Records rmcRecords{{16, 0, 123519.0f}, {16, 1, 4807.038f}, {16, 2, 1131.0f}};

TEST_P(Gps, WritesTimeLatitudeAndLongitudeOfWholeRmcSentencesOnly)
{
    ASSERT_EQ(tooLong.size(), 83u);
    ASSERT_EQ(longest.size(), 82u);
    const GpsCase &c = GetParam();
    ConUART::setup();
    arduino_host::feedSerial1(c.input);
    ConUART::loop();
    EXPECT_EQ(written(), c.records);
    EXPECT_EQ(arduino_host::serialOutput(), c.input);  // echoed unchanged
}

INSTANTIATE_TEST_SUITE_P(
    Driver, Gps,
    ::testing::Values(
        GpsCase{"rmc_example", rmcExample, rmcRecords},
        GpsCase{"line_feed_alone", rmcExample.substr(0, rmcExample.size() - 2) + "\n", rmcRecords},
        GpsCase{"nmea_2_3_mode_field", sentence("GPRMC,123519.00,A,4807.038,S,01131.000,W" + rmcTail + ",A"),
                rmcRecords},
        GpsCase{"gga_writes_nothing",
                "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n", {}},
        GpsCase{"no_fix_writes_nothing", "$GPRMC,,V,,,,,,,,,,N*53\r\n", {}},
        GpsCase{"wrong_checksum", "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6B\r\n", {}},
        GpsCase{"no_checksum", "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W\r\n", {}},
        // Bytes lost in a full buffer: the start of one sentence glued to
        // the end of the next, checksum and all.
        GpsCase{"glued_sentences",
                "$GPRMC,123519,A,48070.004,N,01131.000,E,022.4,084.4,230394,003.1,W*6A\r\n", {}},
        GpsCase{"glued_sentences_with_right_checksum",
                sentence("GPRMC,123519,A,48070.004,N,01131.000,E" + rmcTail), {}},
        GpsCase{"second_dollar_inside", sentence("GPRMC,123519,A,4807.0$GPRMC,123519,A,4807.038,N,01131.000,E" + rmcTail),
                {}},
        GpsCase{"longitude_digits", sentence("GPRMC,123519,A,4807.038,N,1131.000,E" + rmcTail), {}},
        GpsCase{"hemisphere_letter", sentence("GPRMC,123519,A,4807.038,X,01131.000,E" + rmcTail), {}},
        GpsCase{"status_letter", sentence("GPRMC,123519,B,4807.038,N,01131.000,E" + rmcTail), {}},
        GpsCase{"time_not_a_number", sentence("GPRMC,12a519,A,4807.038,N,01131.000,E" + rmcTail), {}},
        GpsCase{"too_few_fields", sentence("GPRMC,123519,A,4807.038,N,01131.000,E"), {}},
        GpsCase{"too_many_fields", sentence("GPRMC,123519,A,4807.038,N,01131.000,E" + rmcTail + ",A,1"), {}},
        GpsCase{"two_sentences_in_one_pass",
                rmcExample + sentence("GPRMC,000001,A,0001.5,N,00002.5,E" + rmcTail),
                {{16, 0, 123519.0f}, {16, 1, 4807.038f}, {16, 2, 1131.0f},
                 {16, 0, 1}, {16, 1, 1.5f}, {16, 2, 2.5f}}},
        GpsCase{"cut_off_then_valid", "$GPRMC,1235\r\n" + rmcExample, rmcRecords},
        GpsCase{"cut_off_and_glued_to_the_next", "$GPRMC,1235" + rmcExample, {}},
        GpsCase{"line_of_82_bytes_fits", longest, {{16, 0, 4}, {16, 1, 4807.038f}, {16, 2, 1131.0f}}},
        GpsCase{"too_long_line_dropped_then_resynchronised", tooLong + rmcExample, rmcRecords},
        GpsCase{"very_long_line_dropped", std::string(500, ',') + "\n" + longest,
                {{16, 0, 4}, {16, 1, 4807.038f}, {16, 2, 1131.0f}}}),
    caseName<GpsCase>);

TEST_F(Driver, GpsSentenceMaySpreadOverSeveralPasses)
{
    ConUART::setup();
    EXPECT_EQ(arduino_host::serialBaud(), 115200ul);
    EXPECT_EQ(arduino_host::serial1Baud(), 9600ul);
    arduino_host::feedSerial1(rmcExample.substr(0, 30));
    ConUART::loop();
    EXPECT_TRUE(written().empty());
    arduino_host::feedSerial1(rmcExample.substr(30));
    ConUART::loop();
    EXPECT_EQ(written(), (Records{{16, 0, 123519.0f}, {16, 1, 4807.038f}, {16, 2, 1131.0f}}));
}

}  // namespace
