#include "conditionconfig.h"

#include "connectorname.h"

#include <strings.h>

namespace {

bool sameText(const std::string &a, const std::string &b)
{
    return strcasecmp(a.c_str(), b.c_str()) == 0;
}

} // namespace

bool MidiAssignment::operator==(const MidiAssignment &other) const
{
    return kind == other.kind && channel == other.channel && number == other.number
           && fourteenBit == other.fourteenBit && velocity == other.velocity;
}

const ChannelConditioning *ConnectorConditioning::channel(int c) const
{
    const auto found = channels.find(c);
    if (found != channels.end())
        return &found->second;
    return otherChannels ? &*otherChannels : nullptr;
}

const ConnectorConditioning *ConditioningConfig::find(int sensor, const std::string &name) const
{
    const auto entry = byConnector.find(sensor);
    if (entry != byConnector.end() && (entry->second.module.empty() || sameText(entry->second.module, name)))
        return &entry->second.conditioning;
    const auto named = byName.find(connectorName(sensor, name));
    return named != byName.end() ? &named->second : nullptr;
}

ConditionRange defaultInputRange(int sensor, const std::string &name, int channel)
{
    // The units of the drivers that report more than a pin's level.
    if (sameText(name, "US Ranger"))
        return {0.0, 500.0};
    if (sameText(name, "Accelerometer"))
        return {-1.5, 1.5};
    if (sameText(name, "IMU")) {
        static const ConditionRange imu[] = {{-16.0, 16.0}, {-2000.0, 2000.0}, {-1200.0, 1200.0}};
        return imu[(channel / 3) % 3];
    }
    if (sameText(name, "GPS")) {
        // UTC hhmmss.sss, latitude ddmm.mmmm, longitude dddmm.mmmm
        static const ConditionRange gps[] = {{0.0, 240000.0}, {0.0, 9000.0}, {0.0, 18000.0}};
        return gps[channel % 3];
    }
    if (sensor >= 1 && sensor <= 4)
        return {0.0, 1023.0};
    return {0.0, 1.0};
}

std::string connectorLabel(int sensor)
{
    if (sensor >= 1 && sensor <= 4)
        return "A" + std::to_string(sensor - 1);
    if (sensor >= 5 && sensor <= 11)
        return "D" + std::to_string(sensor - 3);
    if (sensor >= 12 && sensor <= 15)
        return "I2C" + std::to_string(sensor - 11);
    if (sensor == 16)
        return "UART";
    return {};
}

int sensorForLabel(const std::string &label)
{
    for (int sensor = 1; sensor <= 16; ++sensor)
        if (sameText(connectorLabel(sensor), label))
            return sensor;
    return 0;
}
