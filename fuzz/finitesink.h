#pragma once

#include "connectors.h"
#include "sensortable.h"
#include "sink.h"

#include <cmath>
#include <cstdlib>

// The end of a fuzzed pipeline: ends the run (a finding) when anything but a
// finite value or a sensor ID that names no connector would leave the bridge.
class FiniteSink : public Sink
{
public:
    void sensorValues(const Sensor &sensor, const std::vector<float> &values) override
    {
        if (sensor.id < 1 || sensor.id > zintoboard::connectorCount)
            std::abort();
        for (float value : values)
            if (!std::isfinite(value))
                std::abort();
    }
};
