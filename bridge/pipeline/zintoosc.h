#pragma once

#include "reportreceiver.h"
#include "sensortable.h"
#include "sink.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class Conditioning;
class HidDevice;
class HIDCommunication;

// The bridge's pipeline (what the name ZintoOSC stands for here; it sends no
// OSC itself): it receives what the reader (HIDCommunication) reads and
// decodes, keeps each sensor's name and latest values in the sensor table,
// and when a sensor's last channel arrives hands its values, conditioned
// where configured, to every sink (OSC destinations, status stream, ...) in
// the order they were added. It knows no library and no command line; the
// sinks are adapters.
class ZintoOSC : public ReportReceiver
{
public:
    explicit ZintoOSC(std::vector<Sink *> sinks = {});
    ~ZintoOSC() override;
    ZintoOSC(const ZintoOSC &) = delete;
    ZintoOSC &operator=(const ZintoOSC &) = delete;

    void addSink(Sink *sink) { sinks.push_back(sink); }
    // The conditioning stage between the sensor table and the sinks; none,
    // or one with nothing configured, leaves every value as it is.
    void setConditioning(Conditioning *stage) { conditioning = stage; }
    // Work that wants the reader loop's time between reports (a file to
    // watch, a port to reopen): called after every pass, after the sinks'
    // tick, in the order added.
    void addTickHook(std::function<void(Clock::time_point)> hook) { tickHooks.push_back(std::move(hook)); }

    // Reads the device on the calling thread; returns only when the reader
    // is stopped, which the program itself never does. Boards with a path
    // are locked in lockDirectory (empty: no lock).
    void startHidOsc(std::unique_ptr<HidDevice> device, const std::string &lockDirectory = {});

    // One decoded report: counted, then handed on record by record, then
    // the sinks hear that the report is done. now is the time the
    // conditioning sees (a recording's own time when exported).
    void report(const HidReport &report, Clock::time_point now = Clock::now()) override;
    // Called by the reader after every successful open. Does nothing: the
    // names and channel counts announced before a reconnect stay in force
    // until the board announces again.
    void resetSettings() override;
    // An info report. The sensor ID is 1 to 16 (the decoder drops others).
    void signature(int sensor, const std::string &name, const std::string &types);
    // One value record. The sensor ID is 1 to 16 (the decoder drops others).
    void newValue(float value, int sensor, int valueID, Clock::time_point now = Clock::now());
    // Hands a sensor's values to the sinks (the OSC sender among them, which
    // sends them as floats), conditioned where configured; the send gate of
    // the conditioning may hold them back.
    void sendOSCFloat(const Sensor &sensor, Clock::time_point now = Clock::now());

    // What the reader tells the sinks.
    void boardOpened(const std::string &path) override;
    void boardLost(const std::string &path) override;
    void waitingForBoard(const std::string &path, long holderPid) override;
    void failure(const std::string &message) override;
    // After every pass of the reader: conditioned values that are due
    // without new data (heartbeats, changes held by a rate limit), then the
    // sinks' own tick, then the tick hooks.
    void tick(Clock::time_point now) override;

    Counts counts() const;
    const SensorTable &table() const { return sensors; }

private:
    void deliver(const Sensor &sensor, const std::vector<float> &values);

    std::vector<Sink *> sinks;
    std::vector<std::function<void(Clock::time_point)>> tickHooks;
    Conditioning *conditioning = nullptr;
    std::unique_ptr<HIDCommunication> reader;
    SensorTable sensors;
    Counts own;
};
