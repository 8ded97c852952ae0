// A generated sketch for a named board on the host: every burst of info
// reports starts with the board's name, and the sensors follow as on an
// unnamed board.
#include <gtest/gtest.h>

#include "arduino_host.h"
#include "report_decoding.h"

void setup();
void loop();

namespace {

TEST(NamedSketch, AnnouncesItsNameFirstInEveryBurst)
{
    arduino_host::reset();
    arduino_host::setAnalog(18, 300);
    setup();
    arduino_host::runFor(1600, loop);

    // begin() announces before the sensors are configured: the name alone.
    const std::vector<InfoRecord> infos = infoRecords();
    ASSERT_GE(infos.size(), 10u);
    EXPECT_EQ(infos[0], (InfoRecord{0, "left-wrist", "", 0}));
    ASSERT_EQ(infos.size() % 3, 1u);
    for (size_t burst = 1; burst < infos.size(); burst += 3) {
        SCOPED_TRACE("burst at " + std::to_string(infos[burst].millis) + " ms");
        const std::vector<InfoRecord> expected{{0, "left-wrist", "", 0}, {1, "Sound", "f", 0}, {5, "Button", "b", 0}};
        EXPECT_EQ(std::vector<InfoRecord>(infos.begin() + long(burst), infos.begin() + long(burst) + 3), expected);
    }
    ASSERT_FALSE(valueRecords().empty());
    EXPECT_EQ(valueRecords().back(), (ValueRecord{5, 0, 0.0f}));
}

}  // namespace
