#pragma once

#include "sink.h"

class LineOutput;

// The bridge's failures and waits as lines on standard error, for a person
// at a terminal (and for the window's log).
class StderrLog : public Sink
{
public:
    explicit StderrLog(LineOutput &output);

    void sensorValues(const Sensor &, const std::vector<float> &) override {}
    void waitingForBoard(const std::string &path, long holderPid) override;
    void failure(const std::string &message) override;

private:
    LineOutput &output;
};
