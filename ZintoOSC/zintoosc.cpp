#include "zintoosc.h"

#include "connectorname.h"
#include "hidcommunication.h"
#include "hiddevice.h"

ZintoOSC::ZintoOSC(int port)
    : sender(port)
{
}

ZintoOSC::~ZintoOSC() = default;

void ZintoOSC::startHidOsc(std::unique_ptr<HidDevice> device)
{
    if (reader)
        return;
    reader = std::make_unique<HIDCommunication>(this, std::move(device));
    reader->run();
}

void ZintoOSC::resetSettings()
{
    // The names and channel counts announced before a reconnect stay in
    // force until the board announces again.
}

void ZintoOSC::signature(int sensor, const std::string &name, const std::string &types)
{
    const std::size_t slot = std::size_t(sensor - 1);
    std::vector<float> &values = sensorValues[slot];
    // Same channel count: the latest values stay.
    if (values.size() != types.size())
        values.assign(types.size(), 0.0f);
    sensorNames[slot] = name;
}

void ZintoOSC::newValue(float value, int sensor, int valueID)
{
    const std::size_t slot = std::size_t(sensor - 1);
    std::vector<float> &values = sensorValues[slot];
    // Also drops every value of a sensor not announced yet (size 0).
    if (std::size_t(valueID) >= values.size())
        return;
    values[std::size_t(valueID)] = value;
    if (std::size_t(valueID) == values.size() - 1)
        sendOSCFloat(sensor, sensorNames[slot], values);
}

void ZintoOSC::sendOSCFloat(int sensor, const std::string &name, const std::vector<float> &values)
{
    sender.send("/zinto/" + getConnectorName(sensor, name), values);
}

std::string ZintoOSC::getConnectorName(int sensor, const std::string &name)
{
    return connectorName(sensor, name);
}
