#include "valuehistory.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

struct Sample
{
    double time;
    std::vector<float> values;
};

struct ColumnCase
{
    std::string name;
    std::size_t capacity;
    std::vector<Sample> samples;
    int channel;
    double start;
    double end;
    int width;
    // per column: empty, or low and high
    std::vector<std::vector<float>> expected;
};

const float nan = std::numeric_limits<float>::quiet_NaN();

std::vector<Sample> spikeAt(int spike)
{
    std::vector<Sample> samples;
    for (int i = 0; i < 1000; ++i)
        samples.push_back({i / 1000.0, {i == spike ? 1.0f : 0.0f}});
    return samples;
}

const std::vector<ColumnCase> columnCases = {
    {"one sample a column", 8, {{0.0, {1}}, {1.0, {2}}, {2.0, {3}}}, 0, 0.0, 3.0, 3, {{1, 1}, {2, 2}, {3, 3}}},
    {"min and max of a column", 8, {{0.0, {5}}, {0.1, {-2}}, {0.2, {7}}}, 0, 0.0, 1.0, 1, {{-2, 7}}},
    {"a spike shorter than a column is kept", 1000, spikeAt(437), 0, 0.0, 1.0, 10,
     {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 1}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}},
    {"the ring keeps only the newest", 2, {{0.0, {1}}, {1.0, {2}}, {2.0, {3}}}, 0, 0.0, 3.0, 3, {{}, {2, 2}, {3, 3}}},
    {"columns without samples stay empty", 8, {{0.5, {4}}}, 0, 0.0, 4.0, 4, {{4, 4}, {}, {}, {}}},
    {"samples outside the span are left out", 8, {{-1.0, {9}}, {0.5, {4}}, {2.0, {9}}}, 0, 0.0, 2.0, 2,
     {{4, 4}, {}}},
    {"non-finite values are skipped", 8, {{0.0, {nan}}, {0.5, {3}}, {1.5, {INFINITY}}}, 0, 0.0, 2.0, 2, {{3, 3}, {}}},
    {"a time going back is taken as the last one", 8, {{1.0, {1}}, {0.2, {2}}}, 0, 0.0, 2.0, 2, {{}, {1, 2}}},
    {"a missing channel repeats the previous value", 8, {{0.0, {1, 10}}, {1.0, {2}}}, 1, 0.0, 2.0, 2,
     {{10, 10}, {10, 10}}},
    {"a channel beyond the count gives empty columns", 8, {{0.0, {1}}}, 3, 0.0, 1.0, 1, {{}}},
    {"an empty span gives empty columns", 8, {{0.0, {1}}}, 0, 1.0, 1.0, 2, {{}, {}}},
};

class ValueHistoryColumns : public testing::TestWithParam<ColumnCase>
{
};

TEST_P(ValueHistoryColumns, ReducesToMinAndMaxPerColumn)
{
    const ColumnCase &c = GetParam();
    ValueHistory history(2, c.capacity);
    for (const Sample &s : c.samples)
        history.append(s.time, s.values.data(), static_cast<int>(s.values.size()));
    const auto columns = history.columns(c.channel, c.start, c.end, c.width);
    ASSERT_EQ(columns.size(), c.expected.size());
    for (std::size_t i = 0; i < columns.size(); ++i) {
        SCOPED_TRACE("column " + std::to_string(i));
        if (c.expected[i].empty()) {
            EXPECT_TRUE(columns[i].empty);
            continue;
        }
        ASSERT_FALSE(columns[i].empty);
        EXPECT_EQ(columns[i].low, c.expected[i][0]);
        EXPECT_EQ(columns[i].high, c.expected[i][1]);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ValueHistoryColumns, testing::ValuesIn(columnCases),
                         [](const testing::TestParamInfo<ColumnCase> &info) {
                             std::string name;
                             for (char ch : info.param.name)
                                 name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                             return name;
                         });

TEST(ValueHistory, KeepsItsCapacityOverALongRun)
{
    ValueHistory history(3, 5000);
    const float values[3] = {1, 2, 3};
    for (int i = 0; i < 200000; ++i)
        history.append(i / 1000.0, values, 3);
    EXPECT_EQ(history.size(), 5000u);
    EXPECT_DOUBLE_EQ(history.lastTime(), 199.999);
    EXPECT_EQ(history.last(2), 3.0f);
    history.clear();
    EXPECT_EQ(history.size(), 0u);
    EXPECT_EQ(history.last(0), 0.0f);
}

} // namespace
