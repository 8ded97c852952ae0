#pragma once

#include "sink.h"

#include <mutex>
#include <string>
#include <vector>

// Notes what reaches a sink, one line per call, for tests:
// "board /x", "lost /x", "named /x left" (and " announced left-x" when it
// differs), "removed /x left", "waiting /x 123", "error ...", "sensor
// A0-Sound 1", "values /zinto/A0-Sound 1" (address and value count).
class RecordingSink : public Sink
{
public:
    void sensorValues(const Sensor &sensor, const std::vector<float> &values) override;
    void sensorAnnounced(const Sensor &sensor) override;
    void boardOpened(const std::string &path) override;
    void boardLost(const std::string &path) override;
    void boardNamed(const std::string &path, const std::string &name, const std::string &announced) override;
    void boardRemoved(const std::string &path, const std::string &name) override;
    void waitingForBoard(const std::string &path, long holderPid) override;
    void failure(const std::string &message) override;

    std::vector<std::string> events() const;
    // The events without "values" lines.
    std::vector<std::string> changes() const;

private:
    void note(std::string line);

    mutable std::mutex mutex;
    std::vector<std::string> lines;
};
