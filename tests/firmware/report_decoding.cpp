#include "report_decoding.h"

#include <cstring>
#include <ostream>

#include "arduino_host.h"

bool ValueRecord::operator==(const ValueRecord &other) const
{
    return sensor == other.sensor && valueID == other.valueID && value == other.value;
}

bool InfoRecord::operator==(const InfoRecord &other) const
{
    return sensor == other.sensor && name == other.name && types == other.types;
}

std::vector<ValueRecord> valueRecords()
{
    std::vector<ValueRecord> records;
    for (const arduino_host::Report &report : arduino_host::reports()) {
        if (report.payload.size() != 61 || report.payload[0] != 0) {
            continue;
        }
        for (int r = 0; r < 10; r++) {
            const uint8_t *record = &report.payload[1 + 6 * r];
            float value;
            std::memcpy(&value, record + 2, 4);  // the host is little-endian too
            if (record[0] != 0) {
                records.push_back({record[0], record[1], value});
            }
        }
    }
    return records;
}

std::vector<InfoRecord> infoRecords()
{
    std::vector<InfoRecord> records;
    for (const arduino_host::Report &report : arduino_host::reports()) {
        if (report.payload.size() != 61 || report.payload[0] != 1) {
            continue;
        }
        const char *name = reinterpret_cast<const char *>(&report.payload[2]);
        size_t n = strnlen(name, 59);
        // The types start behind the name's zero and the gap byte.
        size_t typesAt = 2 + n + 2;
        std::string types;
        if (typesAt < report.payload.size()) {
            const char *start = reinterpret_cast<const char *>(&report.payload[typesAt]);
            types.assign(start, strnlen(start, report.payload.size() - typesAt));
        }
        records.push_back({report.payload[1], std::string(name, n), types, report.millis});
    }
    return records;
}

void PrintTo(const ValueRecord &record, std::ostream *out)
{
    *out << "{sensor " << int(record.sensor) << ", value ID " << int(record.valueID) << ", "
         << record.value << "}";
}

void PrintTo(const InfoRecord &record, std::ostream *out)
{
    *out << "{sensor " << int(record.sensor) << ", \"" << record.name << "\", \"" << record.types
         << "\" at " << record.millis << " ms}";
}
