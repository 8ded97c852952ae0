#pragma once

#include "conditionfile.h"

#include <functional>
#include <string>

class Conditioning;

// Keeps the conditioning stage on the latest good version of the `--config`
// file: polled from the reader loop's tick (a tick hook of the pipeline),
// between reports, so that a new configuration takes effect without a report
// lost or split.
class ConditionWatch
{
public:
    using Clock = ConditionFile::Clock;

    ConditionWatch(const std::string &path, Conditioning &conditioning);

    // Reads the file now (before the bridge runs).
    void load();
    // Looks at the file when it is time to (ConditionFile::poll).
    void poll(Clock::time_point now);

    // A file that does not read, once per version of it.
    std::function<void(const std::string &)> onFailure;

private:
    ConditionFile file;
    Conditioning &conditioning;
};
