/*
 * Checks the OSC addresses that sensors send to: the root, with the board's name if it has one,
 * followed by the connector's name.
 */
#include "connectors.h"
#include "oscaddress.h"

#include <gtest/gtest.h>

namespace {

// A sensor on a connector of a board, with the root and the full address expected.
struct AddressCase
{
    const char *title;
    int connector;
    const char *shortname;
    const char *board; // "" for a board without a name
    const char *root;
    const char *address;
};

void PrintTo(const AddressCase &c, std::ostream *os)
{
    *os << c.title;
}

// Both names are made safe: the space and the slash in "my board/2" become underscores, since a
// slash would add another part to the address.
const AddressCase addressCases[] = {
    {"unnamed board", 1, "Sound", "", "/zinto", "/zinto/A0-Sound"},
    {"I2C connectors share a name", 14, "IMU", "", "/zinto", "/zinto/I2C-IMU"},
    {"connector name made safe", 7, "US Ranger", "", "/zinto", "/zinto/D4-US_Ranger"},
    {"named board", 16, "GPS", "left", "/zinto/left", "/zinto/left/UART-GPS"},
    // A name must stay one part of the address, and one word in Max and Pd.
    {"board name made safe", 5, "Button", "my board/2", "/zinto/my_board_2", "/zinto/my_board_2/D2-Button"},
};

class OscAddress : public testing::TestWithParam<AddressCase>
{
};

TEST_P(OscAddress, RootAndConnectorAddress)
{
    const AddressCase &c = GetParam();
    EXPECT_EQ(zintoboard::oscRoot(c.board), c.root);
    // The name comes from connectorName(), so its form is tested here too: connector 14 gives
    // "I2C-IMU" without the digit.
    EXPECT_EQ(zintoboard::oscAddress(zintoboard::connectorName(c.connector, c.shortname), c.board), c.address);
}

// Titles contain spaces, so the tests are numbered and PrintTo shows the title.
INSTANTIATE_TEST_SUITE_P(Board, OscAddress, testing::ValuesIn(addressCases));

} // namespace
