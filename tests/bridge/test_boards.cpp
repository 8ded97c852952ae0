// Several boards through one pipeline: each board's addresses carry its
// name, names that clash get a suffix and are told, and a board's name
// reaches the sensors it announced before.
#include "boardevents.h"
#include "recordingsink.h"
#include "reports.h"
#include "zintoosc.h"

#include <gtest/gtest.h>

namespace {

// Feeds board events straight into the bridge on the test's own thread, so each call's lines are
// in the sink when it returns.
class Boards : public testing::Test
{
protected:
    void opened(int board, const std::string &path) { bridge.handle(boardevents::opened(board, path)); }
    void removed(int board) { bridge.handle(boardevents::removed(board)); }
    void read(int board, const Report &bytes) { bridge.handle(boardevents::read(board, bytes)); }
    // A name report, Sound on A0 announced and one value of it.
    void stream(int board, const std::string &name)
    {
        // An empty name stands for a board that never announces one, so no name report is sent at
        // all.
        if (!name.empty())
            read(board, boardNameReport(name));
        read(board, infoReport(1, "Sound", "f"));
        // The value is the board's number, so a value that ended up in another board's table would
        // show.
        read(board, valueReport({{1, 0, float(board)}}));
    }

    // Declared before the bridge, which holds a pointer to it: members are destroyed in reverse
    // order, so the sink outlives the bridge.
    RecordingSink sink;
    ZintoOSC bridge{{&sink}};
};

TEST_F(Boards, EachNamedBoardSendsUnderItsName)
{
    opened(0, "/dev/hidraw1");
    opened(1, "/dev/hidraw2");
    stream(0, "left");
    stream(1, "right");
    const std::vector<std::string> values{"values /zinto/left/A0-Sound 1", "values /zinto/right/A0-Sound 1"};
    std::vector<std::string> sent;
    for (const std::string &line : sink.events())
        if (line.rfind("values ", 0) == 0)
            sent.push_back(line);
    // Each board's ten records of its one value.
    ASSERT_EQ(sent.size(), 20u);
    // The boards stream one after the other, so the first line must be left's and the last one
    // right's.
    EXPECT_EQ(sent.front(), values[0]);
    EXPECT_EQ(sent.back(), values[1]);
    // The sink's lines give only the number of values; the value itself, 1 for board 1, has to be
    // read from the table.
    EXPECT_EQ(bridge.table(1).sensor(1).values, std::vector<float>{1.0f});
    EXPECT_EQ(bridge.counts().boards.size(), 2u);
}

// With no name to carry, the address has no board part, and no "named" line is noted.
TEST_F(Boards, OneUnnamedBoardKeepsTheAddressesOfOne)
{
    opened(0, "/dev/hidraw1");
    stream(0, "");
    EXPECT_EQ(sink.changes(), (std::vector<std::string>{"board /dev/hidraw1", "sensor A0-Sound 1"}));
    EXPECT_EQ(sink.events().back(), "values /zinto/A0-Sound 1");
}

// The sensor comes before the name here, so it is announced twice: first without a board, then
// again once the name is known.
TEST_F(Boards, ANameAnnouncedLaterRenamesTheSensorsAnnouncedBefore)
{
    opened(0, "/dev/hidraw1");
    read(0, infoReport(1, "Sound", "f"));
    read(0, boardNameReport("left"));
    read(0, boardNameReport("left"));
    read(0, valueReport({{1, 0, 3}}));
    // The name report was sent twice but gives one "named" line: repeating the same name changes
    // nothing.
    EXPECT_EQ(sink.changes(), (std::vector<std::string>{"board /dev/hidraw1", "sensor A0-Sound 1",
                                                        "named /dev/hidraw1 left", "sensor A0-Sound 1"}));
    EXPECT_EQ(sink.events().back(), "values /zinto/left/A0-Sound 1");
}

TEST_F(Boards, ClashingNamesGetASuffixAndAreTold)
{
    opened(0, "/dev/hidraw1");
    opened(1, "/dev/hidraw2");
    opened(2, "/dev/hidraw3");
    opened(3, "/dev/hidraw4");
    stream(0, "left");
    stream(1, "left");
    stream(2, "");
    stream(3, "");
    // The first board to claim a name keeps it plain and the second gets "-2". Unnamed boards
    // clash in the same way: the first stays empty, the second becomes "board-2".
    EXPECT_EQ(bridge.table(0).board(), "left");
    EXPECT_EQ(bridge.table(1).board(), "left-2");
    EXPECT_EQ(bridge.table(2).board(), "");
    EXPECT_EQ(bridge.table(3).board(), "board-2");
    const std::vector<std::string> changes = sink.changes();
    // Searches the copy taken above, so lines noted later in the test are not in it; the check
    // after the removal fetches the changes anew.
    const auto told = [&changes](const std::string &line) {
        return std::find(changes.begin(), changes.end(), line) != changes.end();
    };
    EXPECT_TRUE(told("named /dev/hidraw2 left-2 announced left"));
    EXPECT_TRUE(told("error the board at /dev/hidraw2 announces the name \"left\", which another board has: "
                     "its addresses use \"left-2\""));
    EXPECT_TRUE(told("error the board at /dev/hidraw4 has no name, as another board: its addresses use \"board-2\""));

    // A name announced again keeps its suffix; once the first board is
    // removed, a board announcing it takes it.
    stream(1, "left");
    EXPECT_EQ(bridge.table(1).board(), "left-2");
    // Frees "left" for board 4 below, while board 1 was given "left-2" earlier and is not renamed
    // here.
    removed(0);
    EXPECT_EQ(sink.changes().back(), "removed /dev/hidraw1 left");
    opened(4, "/dev/hidraw5");
    stream(4, "left");
    EXPECT_EQ(bridge.table(4).board(), "left");
    // Five boards were opened and one removed, so four are counted.
    EXPECT_EQ(bridge.counts().boards.size(), 4u);
}

} // namespace
