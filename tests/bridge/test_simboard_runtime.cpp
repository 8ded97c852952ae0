// The simulated board against the device runtime itself (Zinto.cpp on the
// host stand-in), run as the generated sketch runs it: fed the same values
// at the same times, with the rangers asking for their turn (and flushing
// before their wait), the flush at the end of every pass and the pacing,
// both send the same bytes, info reports' leftovers and padded slots
// included.
#include "Zinto.h"
#include "arduino_host.h"
#include "simboard.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

struct RuntimeCase
{
    const char *name;
    // In connector order, the order of the sketch's loop.
    std::vector<SimulatedConnector> connectors;
    std::string board; // the name it announces; empty: none
};

void PrintTo(const RuntimeCase &c, std::ostream *os)
{
    *os << c.name;
}

const RuntimeCase runtimeCases[] = {
    {"sound_button_accelerometer",
     {{1, "Sound", "f"},
      {5, "Button", "b", SimulatedKind::Digital},
      {12, "Accelerometer", "fff", SimulatedKind::Accelerometer}},
     ""},
    {"every_kind_two_rangers",
     {{1, "Sound", "f"},
      {2, "Light", "f"},
      {3, "UV", "f"},
      {4, "Rotary", "f"},
      {5, "Button", "b", SimulatedKind::Digital},
      {7, "US Ranger", "b", SimulatedKind::Ranger},
      {8, "Tilt", "f", SimulatedKind::Digital},
      {9, "US Ranger", "b", SimulatedKind::Ranger},
      {10, "Touch", "b", SimulatedKind::Digital},
      {12, "Accelerometer", "fff", SimulatedKind::Accelerometer},
      {13, "IMU", "fffffffff", SimulatedKind::Imu},
      {16, "GPS", "fff", SimulatedKind::Gps}},
     ""},
    {"named_board",
     {{1, "Sound", "f"}, {5, "Button", "b", SimulatedKind::Digital}},
     "left-wrist"},
};

class SimulatedBoardAndRuntime : public testing::TestWithParam<RuntimeCase>
{
};

TEST_P(SimulatedBoardAndRuntime, SendTheSameBytes)
{
    const RuntimeCase &c = GetParam();
    const double utcAtReset = 12 * 3600 + 0.5;
    const std::uint64_t period = 10000;
    const int passes = 300;

    SimulatedBoard board(c.connectors, utcAtReset, c.board);
    std::vector<SimulatedBoard::Report> simulated;
    for (int pass = 0; pass < passes; ++pass) {
        for (auto &report : board.loop(std::uint64_t(pass) * period))
            simulated.push_back(std::move(report));
    }

    arduino_host::reset();
    Zinto = Zinto_();
    if (!c.board.empty()) {
        ASSERT_EQ(Zinto.nameBoard(c.board.c_str()), 0);
    }
    Zinto.begin();
    std::vector<SimulatedSensor> sensors;
    for (const SimulatedConnector &connector : c.connectors) {
        Zinto.configSensor(uint8_t(connector.number), connector.shortname.c_str(), connector.channels.c_str());
        sensors.emplace_back(connector.kind, connector.number, utcAtReset, SimulatedSensor::seedOf(c.board));
    }
    for (int pass = 0; pass < passes; ++pass) {
        const std::uint64_t start = micros();
        for (SimulatedSensor &sensor : sensors) {
            const bool hasTurn = sensor.wantsTurn(start) && Zinto.takeTurn(uint8_t(sensor.connector()));
            if (hasTurn)
                Zinto.flush();
            const std::vector<float> values = sensor.read(start, hasTurn);
            for (std::size_t id = 0; id < values.size(); ++id)
                Zinto.write(uint8_t(sensor.connector()), uint8_t(id), values[id]);
        }
        Zinto.flush();
        Zinto.pace(uint32_t(period));
    }

    const auto &sent = arduino_host::reports();
    ASSERT_EQ(simulated.size(), sent.size());
    for (std::size_t i = 0; i < sent.size(); ++i) {
        const std::vector<uint8_t> bytes = sent[i].bytes();
        const auto differ = std::mismatch(simulated[i].begin(), simulated[i].end(), bytes.begin(), bytes.end());
        ASSERT_EQ(simulated[i], bytes) << "report " << i << ", from byte " << differ.first - simulated[i].begin();
    }
}

INSTANTIATE_TEST_SUITE_P(Selections, SimulatedBoardAndRuntime, testing::ValuesIn(runtimeCases),
                         [](const testing::TestParamInfo<RuntimeCase> &info) { return std::string(info.param.name); });

} // namespace
