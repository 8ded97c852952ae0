/*
 * Feeds ValueHistory, a bounded store of timed samples, with known data and checks what a plot
 * reads back. One table compares the low and high of each column with worked-out values, and a
 * second checks at realistic rates that neighbouring columns join into one line. The last two
 * tests cover the pairing of two channels, the capacity limit and clearing. Both tables reach the
 * history through parameterised tests that build a fresh one for each case.
 */
#include "valuehistory.h"

#include <gtest/gtest.h>

#include <cctype>
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

struct Sample
{
    double time;
    // One value per channel, from channel 0 on; a sample may hold fewer than the history has
    // channels.
    std::vector<float> values;
    // The extremes since the sample before; empty: none given.
    std::vector<float> low = {};
    std::vector<float> high = {};
};

void append(ValueHistory &history, const Sample &s)
{
    // One count serves all three arrays, so `low` and `high`, when given, need as many entries as
    // `values`. An empty vector is passed as null, meaning no extremes.
    history.append(s.time, s.values.data(), static_cast<int>(s.values.size()), s.low.empty() ? nullptr : s.low.data(),
                   s.high.empty() ? nullptr : s.high.data());
}

struct ColumnCase
{
    std::string name;
    std::size_t capacity;
    std::vector<Sample> samples;
    int channel;
    // The span from `start` to `end` is cut into `width` equal columns; 0 to 0.3 with width 3
    // gives columns 0.1 long.
    double start;
    double end;
    int width;
    // per column: empty, or low and high
    std::vector<std::vector<float>> expected;
};

const float nan = std::numeric_limits<float>::quiet_NaN();

template <class Case>
std::string caseName(const testing::TestParamInfo<Case> &info)
{
    // GoogleTest accepts only letters, digits and underscores here, and names within a suite must
    // be unique, so two cases may not differ in punctuation alone.
    std::string name;
    for (char ch : info.param.name)
        name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
    return name;
}

// A thousand samples, one millisecond apart, all 0 but one. Spike 437 is at 0.437 s, which is
// column 4 when one second is cut into ten.
std::vector<Sample> spikeAt(int spike)
{
    std::vector<Sample> samples;
    for (int i = 0; i < 1000; ++i)
        samples.push_back({i / 1000.0, {i == spike ? 1.0f : 0.0f}});
    return samples;
}

// Columns include the line between samples, not just the samples. Where the line enters and leaves
// the span, it falls from 9 at -1.0 to 4 at 0.5, so at 0.0 it stands at 9 - 5 * (1.0 / 1.5) =
// 17/3; it climbs back through 17/3 at 1.0, the edge between the two columns. Where time goes
// back, the sample at 0.2 counts as 1.0, so both values land in column 1 and column 0 stays empty.
const std::vector<ColumnCase> columnCases = {
    {"the line runs from sample to sample", 8, {{0.0, {1}}, {1.0, {2}}, {2.0, {3}}}, 0, 0.0, 3.0, 3,
     {{1, 2}, {2, 3}, {3, 3}}},
    {"a line over several columns is cut at their edges", 8, {{0.0, {0}}, {1.0, {4}}}, 0, 0.0, 1.0, 4,
     {{0, 1}, {1, 2}, {2, 3}, {3, 4}}},
    {"min and max of a column", 8, {{0.0, {5}}, {0.1, {-2}}, {0.2, {7}}}, 0, 0.0, 1.0, 1, {{-2, 7}}},
    {"a spike shorter than a column is kept", 1000, spikeAt(437), 0, 0.0, 1.0, 10,
     {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 1}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}},
    {"extremes between two samples widen the later one's column", 8,
     {{0.0, {500}}, {0.1, {500}, {500}, {1023}}, {0.2, {500}, {-3}, {500}}}, 0, 0.0, 0.3, 3,
     {{500, 500}, {500, 1023}, {-3, 500}}},
    {"extremes are widened to the value", 8, {{0.0, {5}, {6}, {4}}}, 0, 0.0, 1.0, 1, {{5, 5}}},
    {"the ring keeps only the newest", 2, {{0.0, {1}}, {1.0, {2}}, {2.0, {3}}}, 0, 0.0, 3.0, 3, {{}, {2, 3}, {3, 3}}},
    {"no line after the newest sample", 8, {{0.5, {4}}}, 0, 0.0, 4.0, 4, {{4, 4}, {}, {}, {}}},
    {"the line enters and leaves the span", 8, {{-1.0, {9}}, {0.5, {4}}, {2.0, {9}}}, 0, 0.0, 2.0, 2,
     {{4, 17.0f / 3}, {17.0f / 3, 9}}},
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
        append(history, s);
    const auto columns = history.columns(c.channel, c.start, c.end, c.width);
    // Fatal on a mismatch, because the loop indexes `expected` by the column number.
    ASSERT_EQ(columns.size(), c.expected.size());
    for (std::size_t i = 0; i < columns.size(); ++i) {
        SCOPED_TRACE("column " + std::to_string(i));
        // For an empty column only the flag is checked; its low and high carry no meaning here.
        if (c.expected[i].empty()) {
            EXPECT_TRUE(columns[i].empty);
            continue;
        }
        ASSERT_FALSE(columns[i].empty);
        EXPECT_FLOAT_EQ(columns[i].low, c.expected[i][0]);
        EXPECT_FLOAT_EQ(columns[i].high, c.expected[i][1]);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ValueHistoryColumns, testing::ValuesIn(columnCases),
                         caseName<ColumnCase>);

// The plot's line as the window feeds it: samples at some rate, each with
// the extremes since the one before, into a plot's columns.
struct LineCase
{
    std::string name;
    double perSecond;
    // Width against rate decides what is tested: at 30 values a second, 240 columns give about 1.6
    // columns per sample interval and 1600 about 10.6, so most columns there hold no sample and
    // depend on the line between.
    int width;
    // A hit of one sample of the board's between two samples here, which
    // only the extremes carry; 0: none.
    float hit;
};

const std::vector<LineCase> lineCases = {
    {"one value a second", 1, 240, 0},
    {"thirty values a second in a small plot", 30, 240, 0},
    {"thirty values a second in a large plot", 30, 1600, 0},
    {"a hit between two samples", 30, 240, 1023},
};

class ValueHistoryLine : public testing::TestWithParam<LineCase>
{
};

// Every column from the first sample's to the last's holds part of the line,
// and neighbours meet, so the plot draws one unbroken line.
TEST_P(ValueHistoryLine, IsUnbrokenAndKeepsTheHit)
{
    const LineCase &c = GetParam();
    const double seconds = 5;
    // The fastest case appends 151 samples, so nothing drops out of the 600 places.
    ValueHistory history(1, 600);
    const int samples = static_cast<int>(seconds * c.perSecond);
    for (int i = 0; i <= samples; ++i) {
        // The sine stays within 200 to 800, so a highest value of 1023 can come only from the hit.
        const float value = 500 + 300 * std::sin(static_cast<float>(i) / 3);
        // At 30 a second the hit goes with sample 75, at 2.5 s, and leaves the value itself
        // unchanged.
        const float high = i == samples / 2 && c.hit != 0 ? c.hit : value;
        history.append(i / c.perSecond, &value, 1, nullptr, &high);
    }
    // The span ends one sample interval after the newest sample, which leaves columns that must be
    // empty. At one value a second it is 6 s long, and the last sample, at 5 s, falls in column
    // 200 of 240.
    const auto columns = history.columns(0, 0.0, seconds + 1 / c.perSecond, c.width);
    const auto lastColumn = static_cast<std::size_t>(seconds / (seconds + 1 / c.perSecond) * c.width);
    float highest = 0;
    for (std::size_t x = 0; x <= lastColumn; ++x) {
        SCOPED_TRACE("column " + std::to_string(x));
        ASSERT_FALSE(columns[x].empty);
        highest = std::max(highest, columns[x].high);
        if (x > 0) {
            // Together the two checks say that the ranges overlap or touch, whether the line rises
            // or falls.
            EXPECT_LE(columns[x - 1].low, columns[x].high);
            EXPECT_GE(columns[x - 1].high, columns[x].low);
        }
    }
    for (std::size_t x = lastColumn + 1; x < columns.size(); ++x)
        EXPECT_TRUE(columns[x].empty) << "column " << x << " lies after the newest sample";
    if (c.hit != 0)
        EXPECT_EQ(highest, c.hit);
    else
        EXPECT_LE(highest, 800.0f);
}

INSTANTIATE_TEST_SUITE_P(Cases, ValueHistoryLine, testing::ValuesIn(lineCases),
                         caseName<LineCase>);

TEST(ValueHistory, TrackPairsTwoChannelsFromAStartOn)
{
    ValueHistory history(3, 4);
    const float samples[5][3] = {{0, 1, 2}, {1, 3, 4}, {2, NAN, 5}, {3, 6, 7}, {4, 8, 9}};
    for (int i = 0; i < 5; ++i)
        history.append(i, samples[i], 3);
    // Channel 2 comes first in each pair and channel 1 second. Five samples go into four places,
    // so time 0 is gone; time 1 equals the start and is included, and time 2 has the NaN.
    const std::vector<std::pair<float, float>> expected{{4, 3}, {7, 6}, {9, 8}};
    EXPECT_EQ(history.track(2, 1, 1.0), expected) << "oldest first, the one with a NaN left out";
    // Channels run from 0 to 2, so 3 does not exist and gives an empty track.
    EXPECT_TRUE(history.track(3, 1, 0.0).empty());
}

TEST(ValueHistory, KeepsItsCapacityOverALongRun)
{
    ValueHistory history(3, 5000);
    const float values[3] = {1, 2, 3};
    // Forty times the capacity, so the store wraps round repeatedly; the last time is 199999 /
    // 1000.
    for (int i = 0; i < 200000; ++i)
        history.append(i / 1000.0, values, 3);
    EXPECT_EQ(history.size(), 5000u);
    EXPECT_DOUBLE_EQ(history.lastTime(), 199.999);
    EXPECT_EQ(history.last(2), 3.0f);
    history.clear();
    EXPECT_EQ(history.size(), 0u);
    // With nothing stored, last() gives 0 instead of the old value.
    EXPECT_EQ(history.last(0), 0.0f);
}

} // namespace
