#include "csvexport.h"

#include "conditioning.h"
#include "hidreport.h"
#include "recordedboards.h"
#include "recordingreader.h"
#include "sensortable.h"
#include "zintoosc.h"

#include <algorithm>
#include <charconv>

namespace {

// What the header row needs: the largest channel count the recording
// announces, and whether a board has a name in the bridge: one it announces,
// or one it is given beside another board.
struct Columns
{
    std::size_t widest = 1;
    bool named = false;
};

Columns columnsOf(RecordingReader &reader)
{
    Columns columns;
    RecordingReader::Record record;
    int firstBoard = -1;
    while (reader.next(record) == RecordingReader::Result::Record) {
        if (firstBoard < 0)
            firstBoard = record.board;
        columns.named |= record.board != firstBoard;
        if (record.kind != recording::RecordKind::Report)
            continue;
        const HidReport report = decodeReport(record.bytes.data(), int(record.bytes.size()));
        if (report.kind == HidReport::Kind::Info)
            columns.widest = std::max(columns.widest, report.types.size());
        columns.named |= report.kind == HidReport::Kind::BoardName;
    }
    reader.rewind();
    return columns;
}

} // namespace

void CsvExport::write(RecordingReader &reader, std::shared_ptr<const ConditioningConfig> config, std::FILE *out)
{
    const Columns columns = columnsOf(reader);
    std::fputs(columns.named ? "time,board,connector" : "time,connector", out);
    for (std::size_t c = 1; c <= columns.widest; ++c)
        std::fprintf(out, ",value%zu", c);
    std::fputc('\n', out);

    CsvExport rows(out, columns.named);
    ZintoOSC bridge({&rows});
    Conditioning conditioning;
    if (config) {
        conditioning.setConfig(std::move(config));
        bridge.setConditioning(&conditioning);
    }
    RecordedBoards boards;
    const RecordedBoards::Hand hand = [&bridge](const BoardEvent &event) { bridge.handle(event); };
    RecordingReader::Record record;
    while (reader.next(record) == RecordingReader::Result::Record) {
        rows.micros = record.micros;
        const Sink::Clock::time_point when{std::chrono::microseconds(record.micros)};
        boards.play(record, when, hand);
        bridge.tick(when);
    }
}

void CsvExport::sensorValues(const Sensor &sensor, const std::vector<float> &values)
{
    std::fprintf(out, "%llu.%06llu,", static_cast<unsigned long long>(micros / 1000000),
                 static_cast<unsigned long long>(micros % 1000000));
    // Board names and connector names need no quoting: neither holds a comma.
    if (boardColumn)
        std::fprintf(out, "%s,", sensor.board.c_str());
    std::fputs(sensor.connectorName.c_str(), out);
    for (float v : values) {
        // The shortest form that reads back as the same float.
        char digits[32];
        const auto end = std::to_chars(digits, digits + sizeof digits, v).ptr;
        std::fputc(',', out);
        std::fwrite(digits, 1, std::size_t(end - digits), out);
    }
    std::fputc('\n', out);
}
