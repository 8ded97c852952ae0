#pragma once

#include "sink.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

class RecordingReader;
struct ConditioningConfig;

// A sink that writes each value set as one CSV row: the time in seconds,
// with boardColumn the board's name (empty: unnamed), the connector name,
// the values.
class CsvExport : public Sink
{
public:
    CsvExport(std::FILE *out, bool boardColumn) : out(out), boardColumn(boardColumn) {}

    // Writes the whole recording through the bridge's decoder, sensor table
    // and (with config) conditioning, timed by the recorded times: a header
    // row "time,connector,value1,...", then one row per value set. A
    // recording of several boards, or whose board announces a name, has a
    // board column after the time ("time,board,connector,...") with the
    // name the board's addresses carry (empty: none). The reader is read
    // twice, first for the largest channel count and the names.
    static void write(RecordingReader &reader, std::shared_ptr<const ConditioningConfig> config,
                             std::FILE *out);

    void sensorValues(const Sensor &sensor, const std::vector<float> &values) override;

private:
    std::FILE *out;
    const bool boardColumn;
    std::uint64_t micros = 0;
};
