#pragma once

#include "sensortable.h"
#include "sink.h"

#include <memory>
#include <string>
#include <vector>

class Conditioning;
class HidDevice;
class HIDCommunication;
struct HidReport;

// The bridge's pipeline: the reader (HIDCommunication) reads the device and
// decodes its reports, the sensor table keeps each sensor's name and latest
// values, and when a sensor's last channel arrives its values go to every
// sink (OSC destinations, status stream, ...) in the order they were added.
// The bridge knows no library and no command line; the sinks are adapters.
class ZintoOSC
{
public:
    explicit ZintoOSC(std::vector<Sink *> sinks = {});
    ~ZintoOSC();
    ZintoOSC(const ZintoOSC &) = delete;
    ZintoOSC &operator=(const ZintoOSC &) = delete;

    void addSink(Sink *sink) { sinks.push_back(sink); }
    // The conditioning stage between the sensor table and the sinks; none,
    // or one with nothing configured, leaves every value as it is.
    void setConditioning(Conditioning *stage) { conditioning = stage; }

    // Reads the device on the calling thread; returns only when the reader
    // is stopped, which the program itself never does. Boards with a path
    // are locked in lockDirectory (empty: no lock).
    void startHidOsc(std::unique_ptr<HidDevice> device, const std::string &lockDirectory = {});

    // One decoded report: counted, then handed on record by record. now is
    // the time the conditioning sees (a recording's own time when exported).
    void report(const HidReport &report, Sink::Clock::time_point now = Sink::Clock::now());
    // Called by the reader after every successful open.
    void resetSettings();
    // An info report. The sensor ID is 1 to 16 (the decoder drops others).
    void signature(int sensor, const std::string &name, const std::string &types);
    // One value record. The sensor ID is 1 to 16 (the decoder drops others).
    void newValue(float value, int sensor, int valueID, Sink::Clock::time_point now = Sink::Clock::now());
    // Hands a sensor's values to the sinks, conditioned where configured.
    void sendOSCFloat(const Sensor &sensor, Sink::Clock::time_point now = Sink::Clock::now());

    // What the reader tells the sinks.
    void boardOpened(const std::string &path);
    void boardLost(const std::string &path);
    void waitingForBoard(const std::string &path, long holderPid);
    void failure(const std::string &message);
    // After every pass of the reader: conditioned values that are due
    // without new data (heartbeats, changes held by a rate limit), then the
    // sinks' own tick.
    void tick(Sink::Clock::time_point now);

    Counts counts() const;
    const SensorTable &table() const { return sensors; }

    static std::string getConnectorName(int sensor, const std::string &name);

private:
    void deliver(const Sensor &sensor, const std::vector<float> &values);

    std::vector<Sink *> sinks;
    Conditioning *conditioning = nullptr;
    std::unique_ptr<HIDCommunication> reader;
    SensorTable sensors;
    Counts own;
};
