// The simulated board against the device runtime itself (Zinto.cpp on the
// host stand-in): fed the same values at the same times, both send the same
// bytes, info reports' leftovers included. The selections write a multiple
// of ten records per pass, so every report is full and the end-of-pass
// flush never comes into play.
#include "Zinto.h"
#include "arduino_host.h"
#include "simboard.h"

#include <gtest/gtest.h>

namespace {

struct RuntimeCase
{
    const char *name;
    std::vector<SimulatedConnector> connectors;
};

void PrintTo(const RuntimeCase &c, std::ostream *os)
{
    *os << c.name;
}

const RuntimeCase runtimeCases[] = {
    {"sound_and_imu", {{1, "Sound", "f"}, {13, "IMU", "fffffffff", SimulatedKind::Imu}}},
    {"twenty_records",
     {{1, "Sound", "f"},
      {2, "Light", "f"},
      {3, "UV", "f"},
      {4, "Rotary", "f"},
      {5, "Button", "b", SimulatedKind::Digital},
      {7, "US Ranger", "b", SimulatedKind::Ranger},
      {8, "Tilt", "f", SimulatedKind::Digital},
      {10, "Touch", "b", SimulatedKind::Digital},
      {12, "Accelerometer", "fff", SimulatedKind::Accelerometer},
      {13, "IMU", "fffffffff", SimulatedKind::Imu}}},
};

class SimulatedBoardAndRuntime : public testing::TestWithParam<RuntimeCase>
{
};

TEST_P(SimulatedBoardAndRuntime, SendTheSameBytes)
{
    const RuntimeCase &c = GetParam();
    const double utcAtReset = 0.0;
    const std::uint64_t period = 10000;
    const int passes = 200;

    SimulatedBoard board(c.connectors, utcAtReset);
    std::vector<SimulatedBoard::Report> simulated;
    for (int pass = 0; pass < passes; ++pass) {
        for (auto &report : board.loop(std::uint64_t(pass) * period))
            simulated.push_back(std::move(report));
    }

    arduino_host::reset();
    Zinto = Zinto_();
    Zinto.begin();
    std::vector<SimulatedSensor> sensors;
    for (const SimulatedConnector &connector : c.connectors) {
        Zinto.configSensor(uint8_t(connector.number), connector.shortname.c_str(), connector.channels.c_str());
        sensors.emplace_back(connector.kind, connector.number, utcAtReset);
    }
    for (int pass = 0; pass < passes; ++pass) {
        arduino_host::advanceMicros(std::uint64_t(pass) * period - micros());
        for (SimulatedSensor &sensor : sensors) {
            const std::vector<float> values = sensor.read(std::uint64_t(pass) * period);
            for (std::size_t id = 0; id < values.size(); ++id)
                Zinto.write(uint8_t(sensor.connector()), uint8_t(id), values[id]);
        }
    }

    const auto &sent = arduino_host::reports();
    ASSERT_EQ(simulated.size(), sent.size());
    for (std::size_t i = 0; i < sent.size(); ++i)
        ASSERT_EQ(simulated[i], sent[i].bytes()) << "report " << i;
}

INSTANTIATE_TEST_SUITE_P(Selections, SimulatedBoardAndRuntime, testing::ValuesIn(runtimeCases),
                         [](const testing::TestParamInfo<RuntimeCase> &info) { return std::string(info.param.name); });

} // namespace
