// A whole sketch as the zinto command generates it (every connector but two
// I2C ones, built by zinto_host_sketch) running on the host for simulated
// seconds.
#include <gtest/gtest.h>

#include <map>
#include <utility>

#include "arduino_host.h"
#include "report_decoding.h"

void setup();
void loop();

namespace {

TEST(HostSketch, AnnouncesAndReportsEveryUsedConnector)
{
    arduino_host::reset();
    for (uint8_t pin = 18; pin <= 21; pin++) {
        arduino_host::setAnalog(pin, pin * 10);
    }
    for (uint8_t pin = 2; pin <= 8; pin++) {
        arduino_host::setDigital(pin, 1);
    }
    arduino_host::setPulse(3, 580);                        // US Ranger: 10 cm
    arduino_host::setI2cRawRead(0x4C, {0x15, 0x00, 0x2B});  // accelerometer: 1, 0, -1 g
    arduino_host::setI2cRegisters(0x68, 0x3B, {0x08, 0x00});  // IMU: 1 g on X
    arduino_host::setI2cRegisters(0x0C, 0x03, {0, 0, 0, 0, 0, 0});  // its magnetometer
    arduino_host::feedSerial1(
        "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A\r\n");

    setup();
    arduino_host::runFor(3000, loop);

    // Bursts after the first value report more than 500 ms after the
    // previous one; each announces the 14 used connectors.
    const std::vector<InfoRecord> infos = infoRecords();
    ASSERT_FALSE(infos.empty());
    ASSERT_EQ(infos.size() % 14, 0u);
    EXPECT_GE(infos.size() / 14, 4u);
    unsigned long previous = 0;
    for (size_t burst = 0; burst < infos.size(); burst += 14) {
        EXPECT_GT(infos[burst].millis - previous, 500ul);
        previous = infos[burst].millis;
    }
    std::vector<std::pair<int, std::string>> announced;
    for (size_t i = 0; i < 14; i++) {
        announced.push_back({infos[i].sensor, infos[i].name + "/" + infos[i].types});
    }
    const std::vector<std::pair<int, std::string>> expected{
        {1, "IR-Reflective/f"}, {2, "Temperature/f"}, {3, "Electricity/f"}, {4, "UV-Proximity/f"},
        {5, "Interrupter/b"}, {6, "US Ranger/b"}, {7, "Collision/b"}, {8, "Magnetic/b"},
        {9, "Button/b"}, {10, "Motion/b"}, {11, "Touch/b"}, {12, "Accelerometer/fff"},
        {13, "IMU/fffffffff"}, {16, "GPS/fff"}};
    EXPECT_EQ(announced, expected);

    std::map<std::pair<int, int>, float> last;
    for (const ValueRecord &record : valueRecords()) {
        last[{record.sensor, record.valueID}] = record.value;
    }
    const std::map<std::pair<int, int>, float> expectedLast{
        {{1, 0}, 180}, {{2, 0}, 190}, {{3, 0}, 200}, {{4, 0}, 210},
        {{5, 0}, 1}, {{6, 0}, 10}, {{7, 0}, 1}, {{8, 0}, 1}, {{9, 0}, 1}, {{10, 0}, 1}, {{11, 0}, 1},
        {{12, 0}, 1}, {{12, 1}, 0}, {{12, 2}, -1},
        {{13, 0}, 1}, {{13, 1}, 0}, {{13, 2}, 0}, {{13, 3}, 0}, {{13, 4}, 0}, {{13, 5}, 0},
        {{13, 6}, 0}, {{13, 7}, 0}, {{13, 8}, 0},
        {{16, 0}, 123519.0f}, {{16, 1}, 4807.038f}, {{16, 2}, 1131.0f}};
    EXPECT_EQ(last, expectedLast);
}

}  // namespace
