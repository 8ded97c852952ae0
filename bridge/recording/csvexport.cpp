#include "csvexport.h"

#include "conditioning.h"
#include "hidreport.h"
#include "recordingreader.h"
#include "sensortable.h"
#include "zintoosc.h"

#include <algorithm>
#include <charconv>

namespace {

// The largest channel count the recording announces.
std::size_t widestSensor(RecordingReader &reader)
{
    std::size_t widest = 1;
    RecordingReader::Record record;
    while (reader.next(record) == RecordingReader::Result::Record) {
        const HidReport report = decodeReport(record.bytes.data(), int(record.bytes.size()));
        if (report.kind == HidReport::Kind::Info)
            widest = std::max(widest, report.types.size());
    }
    reader.rewind();
    return widest;
}

} // namespace

void CsvExport::write(RecordingReader &reader, std::shared_ptr<const ConditioningConfig> config, std::FILE *out)
{
    std::fputs("time,connector", out);
    const std::size_t widest = widestSensor(reader);
    for (std::size_t c = 1; c <= widest; ++c)
        std::fprintf(out, ",value%zu", c);
    std::fputc('\n', out);

    CsvExport rows(out);
    ZintoOSC bridge({&rows});
    Conditioning conditioning;
    if (config) {
        conditioning.setConfig(std::move(config));
        bridge.setConditioning(&conditioning);
    }
    RecordingReader::Record record;
    while (reader.next(record) == RecordingReader::Result::Record) {
        rows.micros = record.micros;
        const Sink::Clock::time_point when{std::chrono::microseconds(record.micros)};
        bridge.report(decodeReport(record.bytes.data(), int(record.bytes.size())), when);
        bridge.tick(when);
    }
}

void CsvExport::sensorValues(const Sensor &sensor, const std::vector<float> &values)
{
    std::fprintf(out, "%llu.%06llu,%s", static_cast<unsigned long long>(micros / 1000000),
                 static_cast<unsigned long long>(micros % 1000000), sensor.connectorName.c_str());
    for (float v : values) {
        // The shortest form that reads back as the same float.
        char digits[32];
        const auto end = std::to_chars(digits, digits + sizeof digits, v).ptr;
        std::fputc(',', out);
        std::fwrite(digits, 1, std::size_t(end - digits), out);
    }
    std::fputc('\n', out);
}
