/*
 * Checks the fixed table of board connectors: finding one by its label or number, naming the
 * sensor on it, and telling which connectors share pins with the I2C bus or can time an echo by
 * interrupt. Label and number are two ways into the same table, numbered from 1, with 0 for no
 * connector. The sensor names built from it must be fit for an OSC address.
 */
#include "connectors.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A label as a user may type it, with the number and the sensor name that follow from it.
struct LabelCase
{
    const char *label;
    int number; // 0: no connector
    const char *connectorName; // of the short name "US Ranger"
};

// The quotes make the empty label and the one with a trailing space visible.
void PrintTo(const LabelCase &c, std::ostream *os)
{
    *os << '"' << c.label << '"';
}

// The numbers run on through the groups: A0 to A3 are 1 to 4, D2 to D8 are 5 to 11, I2C1 to I2C4
// are 12 to 15 and UART is 16. Labels match in any case but only whole, and the sensor name uses
// the table's spelling, so "a3" gives "A3-". The four I2C connectors lose their digit and share
// "I2C-".
const LabelCase labelCases[] = {
    {"A0", 1, "A0-US_Ranger"},     {"a3", 4, "A3-US_Ranger"},     {"D2", 5, "D2-US_Ranger"},
    {"d8", 11, "D8-US_Ranger"},    {"I2C1", 12, "I2C-US_Ranger"}, {"i2c4", 15, "I2C-US_Ranger"},
    {"UART", 16, "UART-US_Ranger"}, {"A4", 0, ""},                 {"D1", 0, ""},
    {"I2C", 0, ""},                {"I2C5", 0, ""},               {"A0 ", 0, ""},
    {"", 0, ""},                   {"ConA0", 0, ""},
};

class ConnectorLabel : public testing::TestWithParam<LabelCase>
{
};

TEST_P(ConnectorLabel, FindsTheNumberAndNamesTheSensor)
{
    const LabelCase &c = GetParam();
    EXPECT_EQ(zintoboard::connectorForLabel(c.label), c.number);
    // Number 0 has no name to compare; the case's empty name only fills the field.
    if (c.number != 0) {
        EXPECT_EQ(zintoboard::connectorName(c.number, "US Ranger"), c.connectorName);
    }
}

INSTANTIATE_TEST_SUITE_P(Labels, ConnectorLabel, testing::ValuesIn(labelCases));

TEST(Connectors, NumbersOutsideTheTableNameNoConnector)
{
    EXPECT_EQ(zintoboard::connectorAt(0), nullptr);
    EXPECT_EQ(zintoboard::connectorAt(zintoboard::connectorCount + 1), nullptr);
    EXPECT_EQ(zintoboard::connectorAt(-1), nullptr);
    // One past the last connector. The name is still built, with nothing in front of the hyphen.
    EXPECT_EQ(zintoboard::connectorName(17, "GPS"), "-GPS");
    ASSERT_NE(zintoboard::connectorAt(zintoboard::connectorCount), nullptr);
    // Compares the text; EXPECT_EQ would compare the addresses of two C strings.
    EXPECT_STREQ(zintoboard::connectorAt(zintoboard::connectorCount)->label, "UART");
}

struct SafeNameCase
{
    const char *shortname;
    const char *safe;
};

// SDA and SCL are pins 2 and 3: D2 (2, 3) and D3 (3, 4) share them, D4
// (4, 5) and the bus's own connectors do not count.
TEST(Connectors, OnlyD2AndD3ShareTheI2cPins)
{
    // Gathers labels in table order, so a failure shows the whole set at once.
    std::vector<std::string> sharing;
    for (const zintoboard::Connector &c : zintoboard::connectors)
        if (zintoboard::sharesI2cPins(c))
            sharing.push_back(c.label);
    EXPECT_EQ(sharing, (std::vector<std::string>{"D2", "D3"}));
}

// D2, D3, D7 and D8 have interrupts; D2 and D3 lose them to the bus's
// traffic while an I2C module is in use.
TEST(Connectors, RangersHearTheirEchoByInterruptOnD2D3D7D8AndBesideI2cOnlyOnD7D8)
{
    for (const bool i2cInUse : {false, true}) {
        std::vector<std::string> byInterrupt;
        for (const zintoboard::Connector &c : zintoboard::connectors)
            if (zintoboard::echoByInterrupt(c, i2cInUse))
                byInterrupt.push_back(c.label);
        const std::vector<std::string> expected = i2cInUse ? std::vector<std::string>{"D7", "D8"}
                                                           : std::vector<std::string>{"D2", "D3", "D7", "D8"};
        EXPECT_EQ(byInterrupt, expected) << (i2cInUse ? "I2C in use" : "no I2C module");
    }
}

TEST(Connectors, OscSafeNameReplacesEveryOtherByte)
{
    // Letters, digits, "-", "_", "." and "%" pass. The replacement goes byte by byte, so the
    // two-byte UTF-8 letter becomes two underscores and the length stays the same. Different names
    // can therefore end up equal.
    const SafeNameCase cases[] = {
        {"US Ranger", "US_Ranger"},    {"IR-Prox_1.5%", "IR-Prox_1.5%"}, {"a;b,c$d/e#f*g", "a_b_c_d_e_f_g"},
        {"\xc3\xa9", "__"},             {"", ""},                        {"{x}[y]", "_x__y_"},
    };
    for (const SafeNameCase &c : cases)
        EXPECT_EQ(zintoboard::oscSafeName(c.shortname), c.safe) << c.shortname;
}

} // namespace
