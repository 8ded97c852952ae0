/*
 * Decides when a sensor's values go out, by change, heartbeat and highest rate. New values go
 * through offer; due is for the times between, when a held message or a heartbeat may have come
 * up. Both record what they release through sent, which restarts the two intervals.
 */
#include "conditiongate.h"

#include <cmath>

SendGate::SendGate(Settings settings)
    : settings(std::move(settings))
{
    // The member is meant: the parameter of the same name has been moved from.
    if (this->settings.maxRate > 0.0)
        minimumInterval = std::chrono::duration_cast<Clock::duration>(
            std::chrono::duration<double>(1.0 / this->settings.maxRate));
}

bool SendGate::offer(const std::vector<float> &values, Clock::time_point now)
{
    if (sentAny && settings.onChange && !changed(values) && !heartbeatDue(now)) {
        // Back near the value last sent: a change still held is outdated.
        holding = false;
        return false;
    }
    if (rateLimited(now)) {
        // Only the newest values are held; a later offer within the interval overwrites them.
        holding = true;
        held = values;
        return false;
    }
    sent(values, now);
    return true;
}

bool SendGate::due(Clock::time_point now, std::vector<float> &values)
{
    if (holding && !rateLimited(now)) {
        values = held;
        sent(values, now);
        return true;
    }
    if (sentAny && heartbeatDue(now)) {
        values = lastSent;
        sent(values, now);
        return true;
    }
    return false;
}

bool SendGate::changed(const std::vector<float> &values) const
{
    if (values.size() != lastSent.size())
        return true;
    for (std::size_t c = 0; c < values.size(); ++c) {
        const double deadband = c < settings.deadbands.size() ? settings.deadbands[c] : 0.0;
        // A difference equal to the deadband is no change: with 0.5, going from 1.0 to 1.5 stays
        // unsent.
        if (std::fabs(double(values[c]) - double(lastSent[c])) > deadband)
            return true;
    }
    return false;
}

bool SendGate::heartbeatDue(Clock::time_point now) const
{
    return settings.heartbeat.count() > 0 && now - lastSentTime >= settings.heartbeat;
}

bool SendGate::rateLimited(Clock::time_point now) const
{
    return sentAny && minimumInterval.count() > 0 && now - lastSentTime < minimumInterval;
}

void SendGate::sent(const std::vector<float> &values, Clock::time_point now)
{
    sentAny = true;
    lastSent = values;
    lastSentTime = now;
    holding = false;
}
