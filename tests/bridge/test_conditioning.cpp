/*
 * Checks the conditioning of sensor values from the parts up to the whole: the range mapping, the
 * smoothing filter, the gate that decides when a message goes out, and last the stage that joins
 * them per connector. The parts are held against tables or formulas worked out here, the stage
 * against configurations built in code. Gate and stage get the time as an argument, made by at(),
 * so no test sleeps. Filters and gates carry state from one value to the next, so the order of
 * calls within a test matters.
 */
#include "conditionfilter.h"
#include "conditiongate.h"
#include "conditioning.h"
#include "conditionrange.h"
#include "connectors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <ostream>

namespace {

using Clock = SendGate::Clock;
using std::chrono::milliseconds;

Clock::time_point at(int ms)
{
    return Clock::time_point(milliseconds(ms));
}

// Mapping ---------------------------------------------------------------------

struct MappingCase
{
    // Becomes part of the test's name, so it must be unique in its table and hold nothing but
    // letters, digits and underscores.
    const char *name;
    ConditionRange in, out;
    bool clamp, invert;
    double value, expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// type; without it a failing case would be shown as raw bytes.
void PrintTo(const MappingCase &c, std::ostream *os)
{
    *os << c.name;
}

class Mapping : public testing::TestWithParam<MappingCase>
{
};

TEST_P(Mapping, MapsClampsInverts)
{
    const MappingCase &c = GetParam();
    EXPECT_NEAR(RangeMapping(c.in, c.out, c.clamp, c.invert).map(c.value), c.expected, 1e-9);
}

// The expected value is the position within the input range, carried over to the output range. For
// "middle", 250 of 0..1000 is 0.25, and -1 + 0.25 * 2 = -0.5. A falling input range works the same
// way: (100 - 500) / (0 - 500) = 0.8. Inverting takes the position from the other end, so 25 of
// 100 gives 1 - 0.25 = 0.75.
INSTANTIATE_TEST_SUITE_P(Table, Mapping,
                         testing::Values(
                             MappingCase{"low_end", {0, 1023}, {0, 1}, true, false, 0, 0},
                             MappingCase{"high_end", {0, 1023}, {0, 1}, true, false, 1023, 1},
                             MappingCase{"middle", {0, 1000}, {-1, 1}, true, false, 250, -0.5},
                             MappingCase{"clamped_above", {0, 1023}, {0, 1}, true, false, 2000, 1},
                             MappingCase{"clamped_below", {0, 1023}, {0, 1}, true, false, -5, 0},
                             MappingCase{"extrapolated_without_clamp", {0, 100}, {0, 1}, false, false, 150, 1.5},
                             MappingCase{"inverted", {0, 100}, {0, 1}, true, true, 25, 0.75},
                             MappingCase{"inverted_and_clamped", {0, 100}, {0, 1}, true, true, 200, 0},
                             MappingCase{"falling_input_range", {500, 0}, {0, 1}, true, false, 100, 0.8},
                             MappingCase{"falling_input_range_clamped", {500, 0}, {0, 1}, true, false, 600, 0},
                             MappingCase{"falling_output_range", {0, 10}, {127, 0}, true, false, 10, 0}),
                         [](const auto &info) { return std::string(info.param.name); });

// 1-euro filter -----------------------------------------------------------------

// The smoothing factor of the filter's definition.
double alpha(double period, double cutoff)
{
    // Time constant of a first-order low pass, in seconds like the period. A cut-off of 2 Hz gives
    // about 0.0796 s, and with a period of 0.01 s a factor of about 0.112.
    const double tau = 1.0 / (2.0 * M_PI * cutoff);
    return 1.0 / (1.0 + tau / period);
}

TEST(OneEuro, AtRestIsTheLowPassOfItsDefinition)
{
    // beta 0: the cut-off stays at minCutoff, so each step is
    // x̂ = α x + (1 − α) x̂' with α from minCutoff and the period.
    OneEuroFilter filter({2.0, 0.0, 1.0});
    const double period = 0.01;
    const double a = alpha(period, 2.0);
    EXPECT_DOUBLE_EQ(filter.filter(10.0, period), 10.0) << "the first value passes";
    double expected = 10.0;
    for (double x : {20.0, 20.0, 0.0, 5.0}) {
        // The previous expectation is fed back, so an error in one step would show in the later
        // ones too. The first step goes from 10 towards 20 and reaches about 11.12.
        expected = a * x + (1 - a) * expected;
        EXPECT_NEAR(filter.filter(x, period), expected, 1e-12);
    }
}

TEST(OneEuro, SpeedRaisesTheCutoffAsDefined)
{
    const OneEuroFilter::Parameters p{1.0, 0.5, 1.0};
    OneEuroFilter filter(p);
    const double period = 0.01;
    // Primes the filter: the first value passes as it is, which makes the previous estimate 0 for
    // the step checked below.
    filter.filter(0.0, period);
    // Second value: speed (x − x̂') / Te low-passed from 0, then the cut-off.
    const double speed = alpha(period, p.derivativeCutoff) * (1.0 - 0.0) / period;
    // In numbers: the low-passed speed is about 5.91, so the cut-off rises from 1 to about 3.96 Hz
    // and the output is about 0.199. With the cut-off left at 1 Hz it would be about 0.059.
    const double cutoff = p.minCutoff + p.beta * speed;
    EXPECT_NEAR(filter.filter(1.0, period), alpha(period, cutoff) * 1.0, 1e-12);
}

TEST(OneEuro, ConstantInputConverges)
{
    OneEuroFilter filter({1.0, 0.01, 1.0});
    filter.filter(0.0, 0.01);
    double out = 0.0;
    // Even at the lowest cut-off each step closes about 6 % of the gap, so after 2000 steps what
    // is left lies far below the tolerance.
    for (int i = 0; i < 2000; ++i)
        out = filter.filter(100.0, 0.01);
    EXPECT_NEAR(out, 100.0, 1e-6);
}

// The share of a step from 0 to height that the output has covered after n
// samples at 100 Hz.
double stepCovered(OneEuroFilter::Parameters p, double height, int n)
{
    // A fresh filter per call keeps the measurements compared below independent of each other.
    OneEuroFilter filter(p);
    filter.filter(0.0, 0.01);
    double out = 0.0;
    for (int i = 0; i < n; ++i)
        out = filter.filter(height, 0.01);
    // Dividing by the height makes steps of different size comparable.
    return out / height;
}

TEST(OneEuro, FasterInputIsFollowedFaster)
{
    const OneEuroFilter::Parameters still{1.0, 0.0, 1.0};
    const OneEuroFilter::Parameters adaptive{1.0, 0.05, 1.0};
    // Without beta the lag does not depend on the speed.
    EXPECT_NEAR(stepCovered(still, 1.0, 10), stepCovered(still, 100.0, 10), 1e-12);
    // With it, a step is followed faster, and a larger (faster) one faster still.
    EXPECT_GT(stepCovered(adaptive, 10.0, 10), stepCovered(still, 10.0, 10));
    // Speed is measured in units of the input, so on the first sample a step of 100 raises the
    // cut-off ten times as much as a step of 10.
    EXPECT_GT(stepCovered(adaptive, 100.0, 10), stepCovered(adaptive, 10.0, 10));
}

// Send gate -----------------------------------------------------------------

// One moment of a scripted clock: a message offered (value set) or a poll
// between messages (no value); what goes out then, if anything.
struct Tick
{
    // Counted from the start of the script, not from the tick before.
    int ms;
    std::optional<float> offered;
    std::optional<float> sent;
};

struct GateCase
{
    const char *name;
    SendGate::Settings settings;
    // Run in order on one gate, so what a tick expects depends on the ticks before it.
    std::vector<Tick> ticks;
};

void PrintTo(const GateCase &c, std::ostream *os)
{
    *os << c.name;
}

class Gate : public testing::TestWithParam<GateCase>
{
};

TEST_P(Gate, SendsOnTheScriptedClock)
{
    const GateCase &c = GetParam();
    SendGate gate(c.settings);
    for (const Tick &tick : c.ticks) {
        // Stays empty when the gate holds the value back, which is what a tick with none expects.
        std::optional<float> sent;
        if (tick.offered) {
            if (gate.offer({*tick.offered}, at(tick.ms)))
                sent = tick.offered;
        } else {
            std::vector<float> values;
            // A poll takes the values from the gate itself, since what goes out may be an older
            // message that was held. at() throws should the gate report something due but leave
            // the list empty.
            if (gate.due(at(tick.ms), values))
                sent = values.at(0);
        }
        EXPECT_EQ(sent, tick.sent) << "at " << tick.ms << " ms";
    }
}

// A heartbeat or rate of 0 switches that rule off, leaving the deadband alone to decide.
SendGate::Settings onChange(double deadband, int heartbeatMs = 0, double maxRate = 0)
{
    return {true, {deadband}, milliseconds(heartbeatMs), maxRate};
}

// With onChange false the deadbands play no part, so the list may stay empty.
SendGate::Settings rateOnly(double maxRate)
{
    return {false, {}, milliseconds(0), maxRate};
}

const auto none = std::nullopt;

INSTANTIATE_TEST_SUITE_P(
    Table, Gate,
    testing::Values(
        GateCase{"default_sends_everything", {}, {{0, 1, 1}, {1, 1, 1}, {2, 1, 1}, {3, none, none}}},
        GateCase{"deadband_holds_small_moves",
                 onChange(0.1),
                 {{0, 0.5f, 0.5f}, {10, 0.55f, none}, {20, 0.45f, none}, {30, 0.65f, 0.65f}, {40, 0.6f, none}}},
        GateCase{"deadband_zero_sends_any_change", onChange(0), {{0, 1, 1}, {10, 1, none}, {20, 1.001f, 1.001f}}},
        GateCase{"heartbeat_resends_last_value_when_idle",
                 onChange(0.1, 100),
                 {{0, 0.5f, 0.5f}, {50, none, none}, {99, none, none}, {100, none, 0.5f}, {150, none, none},
                  {200, none, 0.5f}}},
        GateCase{"heartbeat_with_unchanged_stream_sends_the_current_value",
                 onChange(0.1, 100),
                 {{0, 0.5f, 0.5f}, {60, 0.52f, none}, {100, 0.53f, 0.53f}, {160, 0.53f, none}}},
        GateCase{"a_change_restarts_the_heartbeat",
                 onChange(0.1, 100),
                 {{0, 0, 0}, {80, 1, 1}, {100, none, none}, {180, none, 1}}},
        GateCase{"max_rate_holds_then_releases_the_latest",
                 rateOnly(10),
                 {{0, 1, 1}, {30, 2, none}, {60, 3, none}, {99, none, none}, {100, none, 3}, {150, 4, none},
                  {200, 5, 5}}},
        GateCase{"held_change_dropped_when_value_returns",
                 onChange(0.1, 0, 10),
                 {{0, 0, 0}, {30, 1, none}, {60, 0.05f, none}, {100, none, none}}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(Gate, DeadbandIsPerChannel)
{
    SendGate gate({true, {10.0, 0.01}, milliseconds(0), 0});
    ASSERT_TRUE(gate.offer({0, 0}, at(0)));
    EXPECT_FALSE(gate.offer({5, 0}, at(1))) << "within the first channel's deadband";
    // Still compared with the {0, 0} sent first, because {5, 0} was held. One channel beyond its
    // deadband is enough to send the whole message.
    EXPECT_TRUE(gate.offer({5, 0.02f}, at(2))) << "the second channel moved beyond its own";
}

// The stage -----------------------------------------------------------------

ChannelConditioning mapTo(ConditionRange out)
{
    ChannelConditioning c;
    c.mapped = true;
    // The input range is left unset, which makes the stage take the range of the sensor kind.
    c.output = out;
    return c;
}

std::shared_ptr<ConditioningConfig> configWith(const std::string &name, ConnectorConditioning connector)
{
    auto config = std::make_shared<ConditioningConfig>();
    // The connector came by value, so moving it here leaves the caller's copy intact for changing
    // and passing again.
    config->byName[name] = std::move(connector);
    return config;
}

TEST(Stage, UnconfiguredSensorsPassThroughUntouched)
{
    Conditioning stage;
    const std::vector<float> raw{1, 2, 3};
    EXPECT_FALSE(stage.configured());
    // Compares addresses: an untouched message comes back as the very vector passed in, without a
    // copy. The result therefore must not outlive the input.
    EXPECT_EQ(stage.condition(12, "Accel", raw, at(0)), &raw);

    ConnectorConditioning connector;
    connector.channels[0] = mapTo({0, 1});
    stage.setConfig(configWith("A0-Sound", connector));
    EXPECT_TRUE(stage.configured());
    EXPECT_EQ(stage.condition(12, "Accel", raw, at(1)), &raw) << "another connector";
    // The braces make a temporary vector that lives until the end of the statement, so the result
    // has to be read within it.
    EXPECT_EQ(stage.condition(2, "Sound", {512}, at(1))->at(0), 512) << "A1, not A0";
}

// A muted connector sends nothing, not even its heartbeat; the others go on.
TEST(Stage, MuteHoldsBackEverything)
{
    Conditioning stage;
    ConnectorConditioning connector;
    connector.mute = true;
    connector.heartbeatMs = 10;
    stage.setConfig(configWith("A0-Sound", connector));
    EXPECT_EQ(stage.condition(1, "Sound", {512}, at(0)), nullptr);
    // A hundred heartbeat intervals have passed, so an unmuted connector with a value would be due
    // by now.
    EXPECT_EQ(stage.due(1, at(1000)), nullptr);
    const std::vector<float> raw{7};
    EXPECT_EQ(stage.condition(2, "Light", raw, at(0)), &raw);
}

struct KindCase
{
    const char *name;
    int sensor;
    std::string module;
    int channel;
    float raw;
    float expected; // mapped to 0..1 from the kind's range
};

void PrintTo(const KindCase &c, std::ostream *os)
{
    *os << c.name;
}

class KindRange : public testing::TestWithParam<KindCase>
{
};

TEST_P(KindRange, MapsFromTheModuleKindsRange)
{
    const KindCase &c = GetParam();
    ConnectorConditioning connector;
    // Applies to channels without an entry of their own, so one configuration serves whichever
    // channel a case names.
    connector.otherChannels = mapTo({0, 1});
    Conditioning stage;
    stage.setConfig(configWith(zintoboard::connectorName(c.sensor, c.module), connector));
    // Just long enough to hold the channel under test; the channels before it are 0.
    std::vector<float> raw(std::size_t(c.channel + 1), 0.0f);
    raw[std::size_t(c.channel)] = c.raw;
    const std::vector<float> *out = stage.condition(c.sensor, c.module, raw, at(0));
    ASSERT_NE(out, nullptr);
    EXPECT_NEAR(out->at(std::size_t(c.channel)), c.expected, 1e-6);
}

// The expected values follow from the ranges: 250 cm is the middle of 0..500, and 1000 deg/s in
// -2000..2000 is 3000 / 4000 = 0.75. The IMU cases need a range per channel, not one for the
// module.
INSTANTIATE_TEST_SUITE_P(Table, KindRange,
                         testing::Values(KindCase{"analog", 1, "Sound", 0, 1023, 1},
                                         KindCase{"digital", 5, "Button", 0, 1, 1},
                                         KindCase{"ranger_cm", 6, "US Ranger", 0, 250, 0.5},
                                         KindCase{"accelerometer_g", 12, "Accelerometer", 1, 0, 0.5},
                                         KindCase{"imu_gyro_deg_s", 13, "IMU", 4, 1000, 0.75},
                                         KindCase{"imu_magnetometer_uT", 13, "IMU", 8, -1200, 0}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(Stage, LabelAndModuleComeBeforeTheConnectorName)
{
    auto config = std::make_shared<ConditioningConfig>();
    ConnectorConditioning byName, byLabel;
    byName.channels[0] = mapTo({0, 10});
    byLabel.channels[0] = mapTo({0, 100});
    config->byName["I2C-Accel"] = byName;
    config->byConnector[13] = {"accel", byLabel};
    Conditioning stage;
    stage.setConfig(config);
    // 1.5 is the top of the accelerometer's range, so the result is the top of the output range
    // and tells which entry applied. "I2C-Accel" carries no socket number and would fit this
    // sensor too, but the label wins.
    EXPECT_FLOAT_EQ(stage.condition(13, "Accel", {1.5f}, at(0))->at(0), 100) << "I2C2 by label, module ignoring case";
    EXPECT_FLOAT_EQ(stage.condition(12, "Accel", {1.5f}, at(0))->at(0), 10) << "I2C1 by name";
    EXPECT_FLOAT_EQ(stage.condition(13, "IMU", {1.5f}, at(0))->at(0), 1.5f) << "another module on I2C2";
}

TEST(Stage, SmoothsAtTheMeasuredMessagePeriod)
{
    // Reports bring ten values of a sensor at once every 100 ms: the filter
    // must see 10 ms between values, not 100 ms and nine times nothing.
    const OneEuroFilter::Parameters p{1.0, 0.0, 1.0};
    ConnectorConditioning connector;
    connector.channels[0].smoothing = p;
    Conditioning stage;
    stage.setConfig(configWith("A0-Sound", connector));
    OneEuroFilter reference(p);
    double expected = 0.0;
    for (int burst = 0; burst < 6; ++burst)
        for (int i = 0; i < 10; ++i) {
            // A steady ramp: a wrong period would change the lag and show as an offset from the
            // reference. The first burst has to match already, before a second one could reveal
            // the 100 ms spacing.
            const float x = float(burst * 10 + i);
            expected = reference.filter(x, 0.01);
            EXPECT_NEAR(stage.condition(1, "Sound", {x}, at(burst * 100))->at(0), expected, 1e-3)
                << "burst " << burst << " value " << i;
        }
}

TEST(Stage, NewConfigurationStartsFiltersAndGatesAfresh)
{
    ConnectorConditioning connector;
    connector.onChange = true;
    connector.channels[0] = mapTo({0, 1});
    connector.channels[0].deadband = 0.5;
    Conditioning stage;
    stage.setConfig(configWith("A0-Sound", connector));
    ASSERT_NE(stage.condition(1, "Sound", {0}, at(0)), nullptr);
    // The deadband counts in mapped units: 100 becomes about 0.098, less than 0.5 from the 0 sent
    // before.
    EXPECT_EQ(stage.condition(1, "Sound", {100}, at(10)), nullptr);

    // Replaces the whole channel entry, so the deadband of 0.5 goes as well.
    connector.channels[0] = mapTo({0, 10});
    stage.setConfig(configWith("A0-Sound", connector));
    const std::vector<float> *out = stage.condition(1, "Sound", {102.3f}, at(20));
    ASSERT_NE(out, nullptr) << "the first value under the new configuration goes out";
    EXPECT_NEAR(out->at(0), 1.0, 1e-6);
}

TEST(Stage, MidiRoutesCarryTheConditionedRange)
{
    ConnectorConditioning connector;
    connector.channels[0].midi = {MidiAssignment::Kind::Controller, 1, 7, false, 127};
    connector.channels[1] = mapTo({-1, 1});
    connector.channels[1].midi = {MidiAssignment::Kind::Controller, 1, 8, true, 127};
    Conditioning stage;
    stage.setConfig(configWith("I2C-Accelerometer", connector));
    ASSERT_NE(stage.condition(12, "Accelerometer", {0, 0, 0}, at(0)), nullptr);
    // One route per value of the message just conditioned, in channel order. A channel without an
    // assignment keeps its place with Kind::None, so that indexes still match channels.
    const std::vector<MidiRoute> &routes = stage.midiRoutes(12);
    ASSERT_EQ(routes.size(), 3u);
    EXPECT_EQ(routes[0].range, (ConditionRange{-1.5, 1.5})) << "unmapped: the kind's range";
    EXPECT_EQ(routes[1].range, (ConditionRange{-1, 1}));
    EXPECT_EQ(routes[2].assignment.kind, MidiAssignment::Kind::None);
    EXPECT_TRUE(stage.midiRoutes(1).empty());
}

} // namespace
