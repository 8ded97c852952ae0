#include "hidreport.h"
#include "simulateddevice.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

using Selection = std::vector<std::pair<std::string, std::string>>;

struct FactoryCase
{
    const char *name;
    Selection selection;
    int rateHz;
    std::string error;
};

void PrintTo(const FactoryCase &c, std::ostream *os)
{
    *os << c.name;
}

const FactoryCase factoryCases[] = {
    {"sound_button_accelerometer_at_100",
     {{"A0", "Sound Sensor"}, {"D2", "Button"}, {"I2C1", "3-Axis Digital Accelerometer (1.5g)"}}, 100, ""},
    {"highest_rate", {{"A0", "Sound Sensor"}}, 1000, ""},
    {"lowest_rate", {{"A0", "Sound Sensor"}}, 1, ""},
    {"rate_0", {{"A0", "Sound Sensor"}}, 0, "sample rate 0 Hz out of range (expected 1 to 1000)"},
    {"rate_1001", {{"A0", "Sound Sensor"}}, 1001, "sample rate 1001 Hz out of range (expected 1 to 1000)"},
    {"unknown_module", {{"D2", "Buton"}}, 100, "unknown module \"Buton\" on D2"},
};

class SimulatedDeviceFactory : public testing::TestWithParam<FactoryCase>
{
};

TEST_P(SimulatedDeviceFactory, MakesADeviceOrSaysWhyNot)
{
    const FactoryCase &c = GetParam();
    std::string error;
    const auto device = makeSimulatedDevice(c.selection, c.rateHz, error);
    EXPECT_EQ(device == nullptr, !c.error.empty());
    EXPECT_EQ(error, c.error);
}

INSTANTIATE_TEST_SUITE_P(Selections, SimulatedDeviceFactory, testing::ValuesIn(factoryCases),
                         [](const testing::TestParamInfo<FactoryCase> &info) { return std::string(info.param.name); });

// Read as the bridge reads: the passes come every 10 ms at 100 Hz, each
// with its value report, and the first info report follows the value report
// of the pass more than 500 ms after reset (the 52nd, at 510 ms). A busy
// machine only delays the reads, so the count holds; the time is a lower
// bound, since the pacing itself is not timed here.
TEST(SimulatedDevice, PacesThePassesInRealTime)
{
    std::string error;
    const auto device = makeSimulatedDevice({{"A0", "Sound Sensor"}}, 100, error);
    ASSERT_TRUE(device) << error;
    ASSERT_TRUE(device->open());

    int valueReports = 0;
    HidReport report;
    unsigned char buffer[256];
    const auto start = std::chrono::steady_clock::now();
    while (report.kind != HidReport::Kind::Info && std::chrono::steady_clock::now() - start < std::chrono::seconds(5)) {
        const int n = device->read(buffer, sizeof buffer, 100);
        ASSERT_GE(n, 0);
        if (n == 0)
            continue;
        ASSERT_EQ(n, 62);
        report = decodeReport(buffer, n);
        valueReports += report.kind == HidReport::Kind::Values;
    }
    const auto elapsed = std::chrono::steady_clock::now() - start;
    device->close();

    ASSERT_EQ(report.kind, HidReport::Kind::Info);
    EXPECT_EQ(report.name, "Sound");
    EXPECT_EQ(valueReports, 52);
    EXPECT_GE(elapsed, std::chrono::milliseconds(500));
}

} // namespace
