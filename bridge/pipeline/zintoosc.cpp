#include "zintoosc.h"

#include "conditioning.h"
#include "connectors.h"
#include "hidcommunication.h"
#include "hiddevice.h"
#include "hidreport.h"

#include <cmath>

ZintoOSC::ZintoOSC(std::vector<Sink *> sinks)
    : sinks(std::move(sinks))
{
}

ZintoOSC::~ZintoOSC() = default;

void ZintoOSC::startHidOsc(std::unique_ptr<HidDevice> device, const std::string &lockDirectory)
{
    if (reader)
        return;
    reader = std::make_unique<HIDCommunication>(this, std::move(device), lockDirectory);
    reader->run();
}

void ZintoOSC::report(const HidReport &report, Clock::time_point now)
{
    ++own.reports;
    switch (report.kind) {
    case HidReport::Kind::Values: {
        const auto readAt = std::chrono::system_clock::now();
        for (int r = 0; r < report.recordCount; ++r) {
            const ValueRecord &record = report.records[std::size_t(r)];
            newValue(record.value, record.sensor, record.valueID, now);
        }
        for (Sink *sink : sinks)
            sink->reportDone(readAt);
        break;
    }
    case HidReport::Kind::Info:
        signature(report.sensor, report.name, report.types);
        break;
    case HidReport::Kind::Ignored:
        ++own.dropped;
        break;
    }
}

void ZintoOSC::resetSettings()
{
}

void ZintoOSC::signature(int sensor, const std::string &name, const std::string &types)
{
    if (!sensors.announce(sensor, name, types))
        return;
    for (Sink *sink : sinks)
        sink->sensorAnnounced(sensors.sensor(sensor));
}

void ZintoOSC::newValue(float value, int sensor, int valueID, Clock::time_point now)
{
    // A NaN or infinity means nothing to a receiver and would stay in a
    // smoothing filter for good: the channel keeps its last value.
    if (!std::isfinite(value))
        return;
    if (sensors.store(sensor, valueID, value))
        sendOSCFloat(sensors.sensor(sensor), now);
}

void ZintoOSC::sendOSCFloat(const Sensor &sensor, Clock::time_point now)
{
    if (!conditioning || !conditioning->configured()) {
        deliver(sensor, sensor.values);
        return;
    }
    // Null: the send gate holds these values back.
    if (const std::vector<float> *values =
            conditioning->condition(sensor.id, sensor.name, sensor.values, now))
        deliver(sensor, *values);
}

void ZintoOSC::deliver(const Sensor &sensor, const std::vector<float> &values)
{
    ++own.messages;
    for (Sink *sink : sinks)
        sink->sensorValues(sensor, values);
}

void ZintoOSC::boardOpened(const std::string &path)
{
    for (Sink *sink : sinks)
        sink->boardOpened(path);
}

void ZintoOSC::boardLost(const std::string &path)
{
    for (Sink *sink : sinks)
        sink->boardLost(path);
}

void ZintoOSC::waitingForBoard(const std::string &path, long holderPid)
{
    for (Sink *sink : sinks)
        sink->waitingForBoard(path, holderPid);
}

void ZintoOSC::failure(const std::string &message)
{
    for (Sink *sink : sinks)
        sink->failure(message);
}

void ZintoOSC::tick(Clock::time_point now)
{
    if (conditioning && conditioning->configured())
        for (int id = 1; id <= zintoboard::connectorCount; ++id)
            if (const std::vector<float> *values = conditioning->due(id, now))
                deliver(sensors.sensor(id), *values);
    const Counts totals = counts();
    for (Sink *sink : sinks)
        sink->tick(now, totals);
    for (const auto &hook : tickHooks)
        hook(now);
}

Counts ZintoOSC::counts() const
{
    Counts totals = own;
    for (const Sink *sink : sinks)
        sink->addCounts(totals);
    return totals;
}

