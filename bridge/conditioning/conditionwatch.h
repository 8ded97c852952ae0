#pragma once

#include "conditionfile.h"
#include "sink.h"

#include <functional>
#include <string>

class Conditioning;

// Keeps the conditioning stage on the latest good version of the `--config`
// file: looks at the file from the reader loop's tick, between reports, so
// that a new configuration takes effect without a report lost or split.
class ConditionWatch : public Sink
{
public:
    ConditionWatch(const std::string &path, Conditioning &conditioning);

    // Reads the file now (before the bridge runs).
    void load();

    void sensorValues(const Sensor &, const std::vector<float> &) override {}
    void tick(Clock::time_point now, const Counts &counts) override;

    // A file that does not read, once per version of it.
    std::function<void(const std::string &)> onFailure;

private:
    void poll(Clock::time_point now);

    ConditionFile file;
    Conditioning &conditioning;
};
