// The conditioning's default input ranges against the catalogue's channel
// ranges: until the conditioning takes them from the catalogue, the two
// must not drift apart.
#include "catalogue.h"
#include "conditionconfig.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

TEST(CatalogueRanges, AreTheConditioningDefaults)
{
    for (const zintoboard::Module &module : zintoboard::catalogue()) {
        const auto fits = std::find_if(zintoboard::connectors.begin(), zintoboard::connectors.end(),
                                       [&](const zintoboard::Connector &c) { return c.kind == module.kind; });
        ASSERT_NE(fits, zintoboard::connectors.end());
        const int sensor = int(fits - zintoboard::connectors.begin()) + 1;
        for (std::size_t c = 0; c < module.channels.size(); ++c) {
            SCOPED_TRACE(module.name + " channel " + std::to_string(c));
            const ConditionRange range = defaultInputRange(sensor, module.shortname, int(c));
            EXPECT_EQ(range.low, module.channels[c].low);
            EXPECT_EQ(range.high, module.channels[c].high);
        }
    }
}

} // namespace
