// Cost of the conditioning stage per channel value: a nine-channel inertial
// unit with range mapping and 1-euro smoothing on every channel and a send
// gate with deadbands, against the same messages passing an unconditioned
// sensor (the stage's bypass).
#include "benchgoal.h"
#include "conditioning.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int messagesPerRun = 200000;
constexpr int runs = 5;
constexpr int channels = 9;

// The one configuration measured: each channel takes the same mapping, filter and deadband through
// otherChannels. The key has to name the sensor that run() feeds in, or the conditioned figure
// would be that of the bypass.
std::shared_ptr<ConditioningConfig> everyChannel()
{
    ChannelConditioning channel;
    channel.mapped = true;
    channel.output = {0, 1};
    channel.smoothing = OneEuroFilter::Parameters{1.0, 0.01, 1.0};
    channel.deadband = 0.001;
    ConnectorConditioning connector;
    connector.otherChannels = channel;
    connector.onChange = true;
    connector.heartbeatMs = 1000;
    auto config = std::make_shared<ConditioningConfig>();
    config->byName["I2C-IMU"] = connector;
    return config;
}

// Nanoseconds per channel value.
double run(Conditioning &stage, long &sent)
{
    std::vector<float> raw(channels);
    const auto start = Clock::now();
    auto now = start;
    for (int m = 0; m < messagesPerRun; ++m) {
        // Simulated time: the stage sees a steady 1 kHz stream however fast the loop runs, so one
        // run covers 200 s of it and the 1000 ms heartbeat spans 1000 messages.
        now += std::chrono::milliseconds(1);
        // Refilled for each message with values from -100 to 99: channel 0 goes -100, -93, -86,
        // steps of 7 that wrap at the top.
        for (int c = 0; c < channels; ++c)
            raw[std::size_t(c)] = float((m * 7 + c * 13) % 200) - 100.0f;
        if (stage.condition(13, "IMU", raw, now))
            ++sent;
    }
    // Filling raw is inside the timed span, for both stages alike.
    const double ns = std::chrono::duration<double, std::nano>(Clock::now() - start).count();
    return ns / (double(messagesPerRun) * channels);
}

// Sorts its own copy; values must not be empty. Five runs give index 2, the middle one.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main()
{
    Conditioning conditioned;
    conditioned.setConfig(everyChannel());
    Conditioning bypass;
    std::vector<double> full, bare;
    long sentConditioned = 0, sentBypass = 0;
    // Taking turns spreads a change in machine speed over both figures. The sent counts add up
    // over all runs.
    for (int r = 0; r < runs; ++r) {
        full.push_back(run(conditioned, sentConditioned));
        bare.push_back(run(bypass, sentBypass));
    }
    std::printf("conditioning, nine channels a message, median of %d runs of %d messages:\n", runs, messagesPerRun);
    std::printf("  mapping + 1-euro + deadband: %6.1f ns per channel value (goal < 200 ns)\n", median(full));
    std::printf("  unconditioned sensor:        %6.1f ns per channel value\n", median(bare));
    std::printf("  messages let through by the gate: %ld of %ld\n", sentConditioned, sentBypass);
    benchGoal("conditioning, ns per channel value", median(full), Goal::AtMost, 200, "ns");
    return 0;
}
