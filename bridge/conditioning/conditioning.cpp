/*
 * Takes each sensor's raw messages through range mapping, smoothing and the send gate. condition()
 * first rebuilds the sensor's state in setUp() if the configuration, the name or the channel count
 * is no longer what that state was built for. It then maps and filters into the sensor's out
 * buffer and lets the gate decide. due() fills the same buffer between messages, so a returned
 * pointer holds good only until the next call for that sensor.
 */
#include "conditioning.h"

#include <cmath>

namespace {

constexpr auto periodWindow = std::chrono::milliseconds(250);

} // namespace

Conditioning::Conditioning() = default;

// A null configuration is allowed and leaves the sensors unconditioned. Only the generation
// changes here; each sensor notices at its next message.
void Conditioning::setConfig(std::shared_ptr<const ConditioningConfig> newConfig)
{
    config = std::move(newConfig);
    ++generation;
}

const std::vector<float> *Conditioning::condition(int sensor, const std::string &name,
                                                  const std::vector<float> &raw, Clock::time_point now)
{
    // Sensors count from 1, so 0 or a number above connectorCount would index outside the array.
    Sensor &state = sensors[std::size_t(sensor - 1)];
    if (state.generation != generation || state.channelCount != raw.size() || state.name != name)
        setUp(state, sensor, name, raw.size());
    if (!state.conditioned)
        return &raw;
    if (state.muted)
        return nullptr;

    // Measured once per message, before the channels, so that their filters share one time step.
    const double seconds = period(state, now);
    for (std::size_t c = 0; c < raw.size(); ++c) {
        Channel &channel = state.channels[c];
        double value = raw[c];
        if (channel.mapped)
            value = channel.mapping.map(value);
        // Beyond a float (a wide unclamped mapping): not sent, and kept out
        // of the filter.
        if (!std::isfinite(float(value)))
            return nullptr;
        // Smoothing follows mapping, so the filter and the deadbands work in output units.
        if (channel.smoothed)
            value = channel.filter.filter(value, seconds);
        state.out[c] = float(value);
    }
    return state.gate.offer(state.out, now) ? &state.out : nullptr;
}

const std::vector<float> *Conditioning::due(int sensor, Clock::time_point now)
{
    Sensor &state = sensors[std::size_t(sensor - 1)];
    // After setConfig() nothing set up under the old configuration is repeated; the sensor stays
    // silent here until its next message.
    if (!state.conditioned || state.muted || state.generation != generation)
        return nullptr;
    return state.gate.due(now, state.out) ? &state.out : nullptr;
}

const std::vector<MidiRoute> &Conditioning::midiRoutes(int sensor) const
{
    return sensors[std::size_t(sensor - 1)].midi;
}

const ChannelConditioning *Conditioning::shaping(int sensor, const std::string &name, int channel) const
{
    // Reads the configuration directly, so the answer is current even before the sensor's next
    // message.
    const ConnectorConditioning *connector = config ? config->find(sensor, name) : nullptr;
    return connector ? connector->channel(channel) : nullptr;
}

void Conditioning::setUp(Sensor &state, int sensor, const std::string &name, std::size_t channelCount)
{
    state = Sensor{};
    // Recorded before the early return below, or an unconditioned sensor would be set up again at
    // each message.
    state.generation = generation;
    state.name = name;
    state.channelCount = channelCount;
    const ConnectorConditioning *connector = config ? config->find(sensor, name) : nullptr;
    if (!connector)
        return;

    state.conditioned = true;
    state.muted = connector->mute;
    state.channels.resize(channelCount);
    state.out.resize(channelCount);
    SendGate::Settings gate;
    gate.onChange = connector->onChange;
    gate.heartbeat = std::chrono::milliseconds(connector->heartbeatMs);
    gate.maxRate = connector->maxRate;
    bool anyMidi = false;
    std::vector<MidiRoute> midi(channelCount);
    for (std::size_t c = 0; c < channelCount; ++c) {
        const ConditionRange kindRange = defaultInputRange(sensor, name, int(c));
        const ChannelConditioning *settings = connector->channel(int(c));
        // One entry per channel, 0 included, keeps the deadbands aligned with the channel indexes.
        gate.deadbands.push_back(settings ? settings->deadband : 0.0);
        midi[c].range = kindRange;
        if (!settings)
            continue;
        Channel &channel = state.channels[c];
        channel.mapped = settings->mapped;
        if (settings->mapped) {
            channel.mapping = RangeMapping(settings->input.value_or(kindRange), settings->output, settings->clamp,
                                           settings->invert);
            midi[c].range = settings->output;
        }
        channel.smoothed = settings->smoothing.has_value();
        if (channel.smoothed)
            channel.filter = OneEuroFilter(*settings->smoothing);
        midi[c].assignment = settings->midi;
        anyMidi = anyMidi || settings->midi.kind != MidiAssignment::Kind::None;
    }
    state.gate = SendGate(std::move(gate));
    if (anyMidi)
        state.midi = std::move(midi);
}

double Conditioning::period(Sensor &state, Clock::time_point now)
{
    if (state.windowMessages == 0) {
        state.windowStart = now;
        state.windowMessages = 1;
        return state.periodSeconds;
    }
    ++state.windowMessages;
    const auto elapsed = now - state.windowStart;
    // Messages at 0, 20, ... 260 ms are 14 messages but 13 intervals: 0.26 / 13 = 0.02 s. At least
    // two messages are counted here, so the divisor is never zero.
    if (elapsed >= periodWindow) {
        // The window ends at this message, which starts the next one.
        state.periodSeconds = std::chrono::duration<double>(elapsed).count() / (state.windowMessages - 1);
        state.windowStart = now;
        state.windowMessages = 1;
    }
    return state.periodSeconds;
}
