#include "hidreport.h"
#include "simboard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>

namespace {

using Readings = std::vector<std::vector<float>>;

// What a sensor alone on a board writes in each pass of a run, read from
// the board's value reports; passes without its writes left out.
Readings run(SimulatedKind kind, int connector, int rateHz, double seconds, double utcAtReset = 0.0,
             const std::string &boardName = {})
{
    SimulatedBoard board({{connector, "Test", "f", kind}}, utcAtReset, boardName);
    Readings readings;
    const auto passes = std::uint64_t(seconds * rateHz);
    for (std::uint64_t pass = 0; pass < passes; ++pass) {
        std::vector<float> values;
        for (const auto &bytes : board.loop(pass * 1000000 / std::uint64_t(rateHz))) {
            const HidReport report = decodeReport(bytes.data(), int(bytes.size()));
            for (int r = 0; r < report.recordCount; ++r)
                values.push_back(report.records[std::size_t(r)].value);
        }
        if (!values.empty())
            readings.push_back(std::move(values));
    }
    return readings;
}

std::vector<float> channel(const Readings &readings, std::size_t id)
{
    std::vector<float> values;
    for (const auto &r : readings)
        values.push_back(r.at(id));
    return values;
}

bool moves(const std::vector<float> &values)
{
    return std::set<float>(values.begin(), values.end()).size() > 1;
}

void expectWithin(const std::vector<float> &values, float low, float high, const char *what)
{
    const auto [min, max] = std::minmax_element(values.begin(), values.end());
    EXPECT_GE(*min, low) << what;
    EXPECT_LE(*max, high) << what;
}

void expectWhole(const std::vector<float> &values, const char *what)
{
    for (float v : values)
        ASSERT_EQ(v, std::floor(v)) << what;
}

double length(const std::vector<float> &v, std::size_t first)
{
    return std::sqrt(v[first] * v[first] + v[first + 1] * v[first + 1] + v[first + 2] * v[first + 2]);
}

struct KindCase
{
    const char *name;
    SimulatedKind kind;
    std::size_t channels;
    // Passes at the start in which the driver writes nothing yet.
    std::size_t silentPasses;
    std::function<void(const Readings &)> check;
};

void PrintTo(const KindCase &c, std::ostream *os)
{
    *os << c.name;
}

const KindCase kindCases[] = {
    {"analog", SimulatedKind::Analog, 1, 0,
     [](const Readings &r) {
         const auto v = channel(r, 0);
         expectWithin(v, 0, 1023, "reading");
         expectWhole(v, "reading");
         // Smooth: a wave of seconds with a little jitter, no jumps from pass to pass.
         for (std::size_t i = 1; i < v.size(); ++i)
             ASSERT_LT(std::fabs(v[i] - v[i - 1]), 60) << "pass " << i;
         EXPECT_GT(*std::max_element(v.begin(), v.end()) - *std::min_element(v.begin(), v.end()), 500);
     }},
    {"digital", SimulatedKind::Digital, 1, 0,
     [](const Readings &r) {
         const auto v = channel(r, 0);
         expectWithin(v, 0, 1, "level");
         expectWhole(v, "level");
         int changes = 0;
         for (std::size_t i = 1; i < v.size(); ++i)
             changes += v[i] != v[i - 1];
         // Twenty seconds: about one change a second.
         EXPECT_GE(changes, 15);
         EXPECT_LE(changes, 25);
     }},
    // Asks for the turn in the first pass, measures in the second.
    {"ranger", SimulatedKind::Ranger, 1, 1,
     [](const Readings &r) {
         const auto v = channel(r, 0);
         expectWithin(v, 2, 400, "distance in cm");
         expectWhole(v, "distance in cm");
         EXPECT_TRUE(moves(v));
         // At most one measurement per 60 ms cycle: at 100 Hz most passes repeat.
         int repeats = 0;
         for (std::size_t i = 1; i < v.size(); ++i)
             repeats += v[i] == v[i - 1];
         EXPECT_GE(repeats, int(v.size()) * 5 / 6);
     }},
    {"accelerometer", SimulatedKind::Accelerometer, 3, 0,
     [](const Readings &r) {
         for (const auto &v : r) {
             for (float g : v)
                 ASSERT_FLOAT_EQ(std::round(g * 21) / 21.0f, g) << "not a 6-bit count / 21";
             ASSERT_NEAR(length(v, 0), 1.0, 0.15) << "gravity";
             ASSERT_GT(v[2], 0.75) << "z up";
         }
         EXPECT_TRUE(moves(channel(r, 0)));
         EXPECT_TRUE(moves(channel(r, 1)));
     }},
    // Nothing until the first magnetometer reading, more than 10 ms after it started.
    {"imu", SimulatedKind::Imu, 9, 2,
     [](const Readings &r) {
         for (std::size_t pass = 0; pass < r.size(); ++pass) {
             const auto &v = r[pass];
             ASSERT_NEAR(length(v, 0), 1.0, 0.02) << "gravity in g, pass " << pass;
             ASSERT_GT(v[2], 0.75) << "z up, pass " << pass;
             for (std::size_t axis = 3; axis < 6; ++axis)
                 ASSERT_LT(std::fabs(v[axis]), 100) << "rotation in degrees/s, pass " << pass;
             ASSERT_NEAR(length(v, 6), 47.4, 2.0) << "earth's field in microtesla, pass " << pass;
         }
         for (std::size_t id = 0; id < 9; ++id)
             EXPECT_TRUE(moves(channel(r, id))) << "channel " << id;
     }},
};

class SimulatedSensors : public testing::TestWithParam<KindCase>
{
};

TEST_P(SimulatedSensors, WriteWhatTheirDriverWritesAndMove)
{
    const KindCase &c = GetParam();
    const Readings readings = run(c.kind, 3, 100, 20.0);
    ASSERT_EQ(readings.size(), 2000u - c.silentPasses) << "one write per pass";
    for (const auto &values : readings)
        ASSERT_EQ(values.size(), c.channels);
    c.check(readings);
}

INSTANTIATE_TEST_SUITE_P(Kinds, SimulatedSensors, testing::ValuesIn(kindCases),
                         [](const testing::TestParamInfo<KindCase> &info) { return std::string(info.param.name); });

// Two sensors of one kind on different connectors do not move in step.
TEST(SimulatedSensors, ConnectorsDiffer)
{
    EXPECT_NE(run(SimulatedKind::Analog, 1, 100, 1.0), run(SimulatedKind::Analog, 2, 100, 1.0));
}

// Nor do two boards of different names on the same connector, so that their
// tabs and plots can be told apart; a board keeps its values run after run.
TEST(SimulatedSensors, BoardsOfDifferentNamesDiffer)
{
    for (const SimulatedKind kind : {SimulatedKind::Analog, SimulatedKind::Digital, SimulatedKind::Ranger,
                                     SimulatedKind::Accelerometer, SimulatedKind::Imu}) {
        SCOPED_TRACE(int(kind));
        const Readings left = run(kind, 1, 100, 4.0, 0.0, "left");
        const Readings right = run(kind, 1, 100, 4.0, 0.0, "right");
        EXPECT_EQ(left, run(kind, 1, 100, 4.0, 0.0, "left"));
        ASSERT_EQ(left.size(), right.size());
        // Two levels (a button) agree by chance much of the time: its
        // changes come at moments of their own.
        if (kind == SimulatedKind::Digital) {
            EXPECT_NE(left, right);
            continue;
        }
        std::size_t equal = 0;
        for (std::size_t i = 0; i < left.size(); ++i)
            equal += left[i] == right[i];
        EXPECT_LT(equal, left.size() / 4) << equal << " of " << left.size() << " passes equal";
    }
}

// The GPS driver writes once per RMC sentence, once a second: the UTC time
// as hhmmss and a position near a fixed place, drifting slowly; across
// midnight the time starts again at 0.
TEST(SimulatedSensors, GpsWritesTimeAndPositionOncePerSecond)
{
    const double resetAt = 23 * 3600 + 59 * 60 + 57.5; // 23:59:57.5 UTC
    const Readings readings = run(SimulatedKind::Gps, 16, 100, 600.0, resetAt);

    ASSERT_EQ(readings.size(), 600u);
    const auto time = channel(readings, 0);
    EXPECT_EQ(std::vector<float>(time.begin(), time.begin() + 5),
              (std::vector<float>{235958, 235959, 0, 1, 2}));
    const auto latitude = channel(readings, 1), longitude = channel(readings, 2);
    expectWithin(latitude, 4807.02f, 4807.06f, "latitude ddmm.mmmm");
    expectWithin(longitude, 1130.98f, 1131.02f, "longitude dddmm.mmmm");
    EXPECT_TRUE(moves(latitude));
    EXPECT_TRUE(moves(longitude));
    for (std::size_t i = 1; i < latitude.size(); ++i)
        ASSERT_LT(std::fabs(latitude[i] - latitude[i - 1]), 0.001) << "a slow drift, second " << i;
}

// Everything a board running the generated sketch for the sound, button and accelerometer example
// sends in its first two seconds at 100 Hz, through the bridge's decoder.
class SoundButtonAccelerometerBoard : public testing::Test
{
protected:
    void SetUp() override
    {
        SimulatedBoard board({{12, "Accelerometer", "fff", SimulatedKind::Accelerometer},
                              {1, "Sound", "f", SimulatedKind::Analog},
                              {5, "Button", "b", SimulatedKind::Digital}},
                             0.0);
        for (std::uint64_t pass = 0; pass < 200; ++pass)
            passes.push_back(board.loop(pass * 10000));
    }

    std::vector<std::vector<SimulatedBoard::Report>> passes;
};

TEST_F(SoundButtonAccelerometerBoard, EveryPassSendsOneValueReportInConnectorOrder)
{
    for (std::size_t pass = 0; pass < passes.size(); ++pass) {
        SCOPED_TRACE("pass " + std::to_string(pass));
        const SimulatedBoard::Report &report = passes[pass].at(0);
        ASSERT_EQ(report.size(), 62u);
        const HidReport decoded = decodeReport(report.data(), int(report.size()));
        ASSERT_EQ(decoded.kind, HidReport::Kind::Values);
        ASSERT_EQ(decoded.recordCount, 5);
        const std::pair<int, int> expected[] = {{1, 0}, {5, 0}, {12, 0}, {12, 1}, {12, 2}};
        for (std::size_t r = 0; r < 5; ++r) {
            EXPECT_EQ(decoded.records[r].sensor, expected[r].first);
            EXPECT_EQ(decoded.records[r].valueID, expected[r].second);
        }
        // The five slots nobody wrote: sensor ID 0, never a record of an earlier pass.
        for (std::size_t r = 5; r < 10; ++r)
            ASSERT_EQ(report[2 + 6 * r], 0) << "slot " << r;
    }
}

TEST_F(SoundButtonAccelerometerBoard, InfoBurstsFollowAValueReportAtMostEveryHalfSecond)
{
    std::vector<std::size_t> burstPasses;
    for (std::size_t pass = 0; pass < passes.size(); ++pass) {
        const auto &reports = passes[pass];
        if (reports.size() == 1)
            continue;
        SCOPED_TRACE("pass " + std::to_string(pass));
        burstPasses.push_back(pass);
        ASSERT_EQ(reports.size(), 4u);
        const std::tuple<int, const char *, const char *> expected[] = {
            {1, "Sound", "f"}, {5, "Button", "b"}, {12, "Accelerometer", "fff"}};
        for (std::size_t i = 0; i < 3; ++i) {
            const auto &report = reports[1 + i];
            const HidReport decoded = decodeReport(report.data(), int(report.size()));
            ASSERT_EQ(decoded.kind, HidReport::Kind::Info);
            EXPECT_EQ(decoded.sensor, std::get<0>(expected[i]));
            EXPECT_EQ(decoded.name, std::get<1>(expected[i]));
            EXPECT_EQ(decoded.types, std::get<2>(expected[i]));
            // Gap byte and tail are what the report before left in the shared buffer.
            const std::size_t gap = 4 + decoded.name.size();
            const std::size_t tail = gap + decoded.types.size() + 2;
            EXPECT_EQ(report[gap], reports[i][gap]);
            EXPECT_TRUE(std::equal(report.begin() + long(tail), report.end(), reports[i].begin() + long(tail)));
        }
    }
    // More than 500 ms after reset, then more than 500 ms after the last burst.
    EXPECT_EQ(burstPasses, (std::vector<std::size_t>{51, 102, 153}));
}

// Twelve records a pass: a full report at the tenth, the other two with the
// flush at the end of the pass.
TEST(SimulatedBoard, FullReportAtTenRecordsAndTheRestAtTheEndOfThePass)
{
    SimulatedBoard board({{13, "IMU", "fffffffff", SimulatedKind::Imu},
                          {12, "Accelerometer", "fff", SimulatedKind::Accelerometer}},
                         0.0);
    // The IMU writes from the third pass on.
    board.loop(0);
    board.loop(10000);
    const auto reports = board.loop(20000);
    ASSERT_EQ(reports.size(), 2u);
    const HidReport full = decodeReport(reports[0].data(), 62);
    const HidReport rest = decodeReport(reports[1].data(), 62);
    ASSERT_EQ(full.recordCount, 10);
    ASSERT_EQ(rest.recordCount, 2);
    EXPECT_EQ(full.records[9].sensor, 13);
    EXPECT_EQ(full.records[9].valueID, 6);
    EXPECT_EQ(rest.records[0].valueID, 7);
    EXPECT_EQ(rest.records[1].valueID, 8);
}

// Rangers wait for their echo one per pass: both ask in the first pass, D2
// measures in the second, D3 in the third.
TEST(SimulatedBoard, RangersTakeTurns)
{
    SimulatedBoard board({{6, "US Ranger", "b", SimulatedKind::Ranger}, {5, "US Ranger", "b", SimulatedKind::Ranger}},
                         0.0);
    std::vector<std::vector<int>> sensorsPerPass;
    for (std::uint64_t pass = 0; pass < 3; ++pass) {
        std::vector<int> sensors;
        for (const auto &bytes : board.loop(pass * 10000)) {
            const HidReport report = decodeReport(bytes.data(), int(bytes.size()));
            for (int r = 0; r < report.recordCount; ++r)
                sensors.push_back(report.records[std::size_t(r)].sensor);
        }
        sensorsPerPass.push_back(sensors);
    }
    EXPECT_EQ(sensorsPerPass, (std::vector<std::vector<int>>{{}, {5}, {5, 6}}));
}

// A board whose only sensor is the GPS sends only when a sentence arrived.
TEST(SimulatedBoard, NothingIsSentInAPassWithoutValues)
{
    SimulatedBoard board({{16, "GPS", "fff", SimulatedKind::Gps}}, 0.5);
    std::size_t reportPasses = 0;
    for (std::uint64_t pass = 0; pass < 300; ++pass)
        reportPasses += !board.loop(pass * 10000).empty();
    EXPECT_EQ(reportPasses, 3u);
}

} // namespace
