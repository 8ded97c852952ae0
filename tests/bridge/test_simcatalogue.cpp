#include "catalogue.h"
#include "simcatalogue.h"

#include <algorithm>

#include <gtest/gtest.h>

namespace {

using Selection = std::vector<std::pair<std::string, std::string>>;

struct CatalogueCase
{
    const char *name;
    Selection selection;
    // Expected connectors in selection order, or (when empty) the error.
    std::vector<SimulatedConnector> connectors;
    std::string error;
};

void PrintTo(const CatalogueCase &c, std::ostream *os)
{
    *os << c.name;
}

const SimulatedConnector sound{1, "Sound", "f", SimulatedKind::Analog};
const SimulatedConnector button{5, "Button", "b", SimulatedKind::Digital};
const SimulatedConnector accelerometer{12, "Accelerometer", "fff", SimulatedKind::Accelerometer};

// The expected numbers run through the labels in board order: A0 is 1, D2 is 5, D4 is 7, D8 is 11,
// I2C1 is 12, I2C4 is 15 and UART is 16.
const CatalogueCase catalogueCases[] = {
    {"sound_button_accelerometer",
     {{"A0", "Sound Sensor"}, {"D2", "Button"}, {"I2C1", "3-Axis Digital Accelerometer (1.5g)"}},
     {sound, button, accelerometer},
     ""},
    {"names_and_labels_in_any_case", {{"a0", "sound sensor"}, {"uart", "gps"}},
     {sound, {16, "GPS", "fff", SimulatedKind::Gps}}, ""},
    // The catalogue gives the ranger a boolean letter; its driver writes a distance.
    {"ranger_imu_and_float_digital",
     {{"D4", "Ultrasonic Ranger"}, {"I2C4", "IMU 9DOF"}, {"D8", "Tilt"}},
     {{7, "US Ranger", "b", SimulatedKind::Ranger},
      {15, "IMU", "fffffffff", SimulatedKind::Imu},
      {11, "Tilt", "f", SimulatedKind::Digital}},
     ""},
    {"no_device_leaves_the_connector_unused", {{"A1", "no device"}, {"D2", "Button"}}, {button}, ""},
    {"unknown_label", {{"A4", "Sound Sensor"}}, {},
     "unknown connector \"A4\" (expected A0 to A3, D2 to D8, I2C1 to I2C4 or UART)"},
    {"bare_i2c_label", {{"I2C", "IMU 9DOF"}}, {},
     "unknown connector \"I2C\" (expected A0 to A3, D2 to D8, I2C1 to I2C4 or UART)"},
    {"unknown_module", {{"A0", "Sound Sensors"}}, {}, "unknown module \"Sound Sensors\" on A0"},
    {"module_of_another_kind", {{"A0", "Button"}}, {},
     "\"Button\" is a module of type digital; A0 takes analog modules"},
    {"label_twice", {{"A0", "Sound Sensor"}, {"a0", "Light Sensor"}}, {}, "connector A0 is given twice"},
};

class SimulatedCatalogue : public testing::TestWithParam<CatalogueCase>
{
};

TEST_P(SimulatedCatalogue, TurnsTheSelectionIntoConnectors)
{
    const CatalogueCase &c = GetParam();
    std::vector<SimulatedConnector> connectors;
    std::string error;
    const bool ok = simulatedConnectors(c.selection, connectors, error);

    // Success must go with an empty error, so a row with an error text expects false and, by the
    // size check below, an empty list.
    EXPECT_EQ(ok, c.error.empty());
    EXPECT_EQ(error, c.error);
    // Ends the test when the lengths differ, because the loop indexes both lists with the same i.
    ASSERT_EQ(connectors.size(), c.connectors.size());
    for (std::size_t i = 0; i < connectors.size(); ++i) {
        SCOPED_TRACE("connector " + std::to_string(i));
        EXPECT_EQ(connectors[i].number, c.connectors[i].number);
        EXPECT_EQ(connectors[i].shortname, c.connectors[i].shortname);
        EXPECT_EQ(connectors[i].channels, c.connectors[i].channels);
        EXPECT_EQ(connectors[i].kind, c.connectors[i].kind);
    }
}

// The row's name becomes the end of the test's name, so it must be unique in the table and hold
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Selections, SimulatedCatalogue, testing::ValuesIn(catalogueCases),
                         [](const testing::TestParamInfo<CatalogueCase> &info) { return std::string(info.param.name); });

// Every module of the catalogue has a stand-in on a connector of its kind.
TEST(SimulatedCatalogue, EveryCatalogueModuleCanBeSimulated)
{
    ASSERT_FALSE(zintoboard::catalogue().empty());
    for (const zintoboard::Module &module : zintoboard::catalogue()) {
        // The first connector of the module's kind will do: its label and the module's name make a
        // selection of one pair.
        const auto fits = std::find_if(zintoboard::connectors.begin(), zintoboard::connectors.end(),
                                       [&](const zintoboard::Connector &c) { return c.kind == module.kind; });
        ASSERT_NE(fits, zintoboard::connectors.end());
        std::vector<SimulatedConnector> connectors;
        std::string error;
        EXPECT_TRUE(simulatedConnectors({{fits->label, module.name}}, connectors, error)) << error;
    }
}

} // namespace
