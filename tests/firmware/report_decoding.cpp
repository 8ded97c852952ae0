/*
 * Turns the recorded HID reports back into records: both list functions walk the recording in
 * order, decode each report through one helper and keep the kinds they want, so clearing the
 * recording empties their results.
 */
#include "report_decoding.h"

#include <ostream>

#include "arduino_host.h"

bool InfoRecord::operator==(const InfoRecord &other) const
{
    // The send time is left out, so records sent at different moments compare equal.
    return sensor == other.sensor && name == other.name && types == other.types;
}

namespace {

HidReport decoded(const arduino_host::Report &report)
{
    const std::vector<uint8_t> bytes = report.bytes();
    return decodeReport(bytes.data(), int(bytes.size()), SensorIDs::Any);
}

}  // namespace

std::vector<ValueRecord> valueRecords()
{
    std::vector<ValueRecord> records;
    for (const arduino_host::Report &report : arduino_host::reports()) {
        const HidReport values = decoded(report);
        if (values.kind == HidReport::Kind::Values) {
            // Only the first recordCount entries belong to the report.
            records.insert(records.end(), values.records.begin(), values.records.begin() + values.recordCount);
        }
    }
    return records;
}

std::vector<InfoRecord> infoRecords()
{
    std::vector<InfoRecord> records;
    for (const arduino_host::Report &report : arduino_host::reports()) {
        const HidReport info = decoded(report);
        if (info.kind == HidReport::Kind::Info || info.kind == HidReport::Kind::BoardName) {
            // The time comes from the recording, not from the decoded bytes.
            records.push_back({uint8_t(info.sensor), info.name, info.types, report.millis});
        }
    }
    return records;
}

// GoogleTest finds PrintTo by argument-dependent lookup, so it must stay in the record's
// namespace.
void PrintTo(const ValueRecord &record, std::ostream *out)
{
    *out << "{sensor " << int(record.sensor) << ", value ID " << int(record.valueID) << ", "
         << record.value << "}";
}

// A uint8_t streams as a character: without the cast, sensor 65 would print as "A".
void PrintTo(const InfoRecord &record, std::ostream *out)
{
    *out << "{sensor " << int(record.sensor) << ", \"" << record.name << "\", \"" << record.types
         << "\" at " << record.millis << " ms}";
}
