/*
 * Checks which strings pass as a board name, and how a free name is found when the caller supplies
 * the test for taken ones.
 */
#include "boardname.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using zintoboard::isBoardName;

TEST(BoardName, TakesLettersDigitsHyphenAndUnderscoreUpToSixteen)
{
    for (const char *good : {"left", "L", "Right_Wrist-2", "0123456789abcdef", "-", "_"})
        EXPECT_TRUE(isBoardName(good)) << good;
    // The second string has 17 characters, one over the limit.
    for (const char *bad : {"", "0123456789abcdefg", "left hand", "a/b", "café", "a.b", "a%b", "a\tb"})
        EXPECT_FALSE(isBoardName(bad)) << bad;
}

TEST(BoardName, UnusedNameCountsOnFromTwo)
{
    std::set<std::string> taken{"left", "left-2", "board-2"};
    const auto isTaken = [&taken](const std::string &name) { return taken.count(name) > 0; };
    EXPECT_EQ(zintoboard::unusedBoardName("left", isTaken), "left-3");
    // "right" is not taken, yet still gets a number. An empty name counts on from "board", where 2
    // is taken.
    EXPECT_EQ(zintoboard::unusedBoardName("right", isTaken), "right-2");
    EXPECT_EQ(zintoboard::unusedBoardName("", isTaken), "board-3");
}

} // namespace
