/*
 * Holds the driver table against the shipped catalogue: each module's code file needs a row, and
 * no file may have two.
 */
#include "catalogue.h"
#include "drivers.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// A module whose driver the table lacks would cost the rate limit nothing
// and have no stand-in on the simulated board, silently.
TEST(Drivers, EveryCatalogueModulesDriverHasARow)
{
    // With an empty catalogue the loop would check nothing and the test would pass.
    ASSERT_FALSE(zintoboard::catalogue().empty());
    for (const zintoboard::Module &module : zintoboard::catalogue()) {
        const zintoboard::Driver &driver = zintoboard::driverFor(module.code);
        // driverFor() returns a row even for an unknown file, so comparing the file name is what
        // proves that the right one was found.
        EXPECT_EQ(driver.file, module.code) << module.name;
        EXPECT_GT(driver.micros, 0) << module.name;
        EXPECT_NE(driver.simulated, zintoboard::SimulatedKind::None) << module.name;
    }
}

TEST(Drivers, EachFileHasOneRowAndAnUnknownOneNone)
{
    std::set<std::string> files;
    // insert() reports false in second when the file is already in the set, which catches a
    // duplicate row.
    for (const zintoboard::Driver &driver : zintoboard::drivers)
        EXPECT_TRUE(files.insert(driver.file).second) << driver.file;

    for (const char *file : {"", "no-such-driver.h", "GPS.H"}) {
        // The lookup gives a reference, not a pointer, so callers get a neutral row whose zeros
        // and false flags they can use without a check.
        const zintoboard::Driver &none = zintoboard::driverFor(file);
        EXPECT_EQ(none.micros, 0) << file;
        EXPECT_EQ(none.periodMs, 0) << file;
        EXPECT_FALSE(none.polled) << file;
        EXPECT_FALSE(none.waitsForEcho) << file;
        EXPECT_EQ(none.simulated, zintoboard::SimulatedKind::None) << file;
    }
}

} // namespace
