#pragma once

#include "sink.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

class RecordingReader;
struct ConditioningConfig;

// A sink that writes each value set as one CSV row: the time in seconds,
// the connector name, the values.
class CsvExport : public Sink
{
public:
    explicit CsvExport(std::FILE *out) : out(out) {}

    // Writes the whole recording through the bridge's decoder, sensor table
    // and (with config) conditioning, timed by the recorded times: a header
    // row "time,connector,value1,...", then one row per value set. The
    // reader is read twice, first for the largest channel count.
    static void write(RecordingReader &reader, std::shared_ptr<const ConditioningConfig> config,
                             std::FILE *out);

    void sensorValues(const Sensor &sensor, const std::vector<float> &values) override;

private:
    std::FILE *out;
    std::uint64_t micros = 0;
};
