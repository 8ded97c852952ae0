#pragma once

#include "conditionconfig.h"
#include "conditionfilter.h"
#include "conditiongate.h"
#include "conditionrange.h"
#include "connectors.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

// A channel's MIDI assignment with the range its conditioned values span.
struct MidiRoute
{
    MidiAssignment assignment;
    ConditionRange range;
};

// The conditioning stage between the sensor table and the sinks: per sensor
// and channel, range mapping, smoothing and the send gate, as the
// configuration says. Sensors the configuration does not name pass through
// untouched. Time comes from the caller, so that tests script it.
class Conditioning
{
public:
    using Clock = SendGate::Clock;

    Conditioning();

    // Takes effect with the next message of each sensor; filters and gates
    // start afresh then.
    void setConfig(std::shared_ptr<const ConditioningConfig> config);
    // Whether a non-empty configuration is in force.
    bool configured() const { return config && !config->empty(); }

    // A sensor's complete message (its announced short name and raw values).
    // Returns the values to send now (raw itself when the sensor has no
    // conditioning), or null when the message is held back.
    const std::vector<float> *condition(int sensor, const std::string &name, const std::vector<float> &raw,
                                        Clock::time_point now);
    // Without new data: the values due now for the sensor (a change held by
    // the rate limit, a heartbeat), or null.
    const std::vector<float> *due(int sensor, Clock::time_point now);

    // The sensor's MIDI routes by channel, empty when none is assigned; valid
    // for the values just returned.
    const std::vector<MidiRoute> &midiRoutes(int sensor) const;

    // What the configuration in force does to a channel of a sensor that
    // announced name, or null when it leaves the channel as it is: for a
    // description of the values that go out (their range once mapped).
    const ChannelConditioning *shaping(int sensor, const std::string &name, int channel) const;
    // Changes with every setConfig: what shaping() told may have changed.
    unsigned configGeneration() const { return generation; }

private:
    struct Channel
    {
        bool mapped = false;
        RangeMapping mapping;
        bool smoothed = false;
        OneEuroFilter filter;
    };

    struct Sensor
    {
        // What the state below was set up for.
        unsigned generation = 0;
        std::string name;
        std::size_t channelCount = 0;

        bool conditioned = false;
        bool muted = false;
        std::vector<Channel> channels;
        std::vector<MidiRoute> midi;
        SendGate gate;
        std::vector<float> out;

        // The period between messages, measured over windows of at least
        // a quarter second: the board delivers values in bursts, so the
        // arrival times of single messages say little.
        double periodSeconds = 0.01;
        Clock::time_point windowStart;
        int windowMessages = 0;
    };

    void setUp(Sensor &state, int sensor, const std::string &name, std::size_t channelCount);
    double period(Sensor &state, Clock::time_point now);

    std::shared_ptr<const ConditioningConfig> config;
    unsigned generation = 1;
    std::array<Sensor, zintoboard::connectorCount> sensors;
};
