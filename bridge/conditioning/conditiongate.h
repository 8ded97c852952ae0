#pragma once

#include <chrono>
#include <vector>

// Decides when one connector's messages go out: all of them (the default),
// or on change only (a channel moved by more than its deadband since the last
// message sent), at most maxRate a second, and again after heartbeat without
// a message. A change held back by the rate limit is not lost: it goes out
// from due() once the interval has passed, unless a newer value supersedes it.
class SendGate
{
public:
    using Clock = std::chrono::steady_clock;

    struct Settings
    {
        bool onChange = false;
        // Per channel, in the units sent; a missing entry counts as 0 (any change).
        std::vector<double> deadbands;
        // Zero: no heartbeat.
        std::chrono::milliseconds heartbeat{0};
        // Messages per second; zero: no limit.
        double maxRate = 0.0;
    };

    SendGate() = default;
    explicit SendGate(Settings settings);

    // A new message; true when it is to be sent now.
    bool offer(const std::vector<float> &values, Clock::time_point now);
    // Between messages: true when a held change or a heartbeat is due now,
    // with values set to what is to be sent.
    bool due(Clock::time_point now, std::vector<float> &values);

private:
    bool changed(const std::vector<float> &values) const;
    bool heartbeatDue(Clock::time_point now) const;
    bool rateLimited(Clock::time_point now) const;
    void sent(const std::vector<float> &values, Clock::time_point now);

    Settings settings;
    Clock::duration minimumInterval{0};
    bool sentAny = false;
    std::vector<float> lastSent;
    Clock::time_point lastSentTime;
    bool holding = false;
    std::vector<float> held;
};
