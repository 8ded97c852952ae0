#pragma once

#include "oscsender.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

class HidDevice;
class HIDCommunication;

// The bridge: one slot per sensor ID 1 to 16 with the announced name and the
// latest value of each channel. When a sensor's last channel arrives, all of
// its values go out as one OSC message "/zinto/<connector name>".
class ZintoOSC
{
public:
    // Messages go to 127.0.0.1 on this UDP port.
    explicit ZintoOSC(int port = 9876);
    ~ZintoOSC();
    ZintoOSC(const ZintoOSC &) = delete;
    ZintoOSC &operator=(const ZintoOSC &) = delete;

    // Reads the device on the calling thread; returns only when the reader
    // is stopped, which the program itself never does.
    void startHidOsc(std::unique_ptr<HidDevice> device);

    // Called by the reader after every successful open.
    void resetSettings();
    // An info report. The sensor ID is 1 to 16 (the decoder drops others).
    void signature(int sensor, const std::string &name, const std::string &types);
    // One value record. The sensor ID is 1 to 16 (the decoder drops others).
    void newValue(float value, int sensor, int valueID);
    void sendOSCFloat(int sensor, const std::string &name, const std::vector<float> &values);

    static std::string getConnectorName(int sensor, const std::string &name);

private:
    std::unique_ptr<HIDCommunication> reader;
    std::array<std::vector<float>, 16> sensorValues;
    std::array<std::string, 16> sensorNames;
    OscSender sender;
};
