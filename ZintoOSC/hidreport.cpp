/*
 * Turns the raw bytes of one read into a HidReport, either as value records or as one sensor's
 * description. Whatever fails a check on length, report ID, kind or sensor ID leaves the report at
 * its default kind, Ignored, or its record out.
 */
#include "hidreport.h"

#include <cstdint>
#include <cstring>

namespace {

constexpr int reportLength = 62;
constexpr unsigned char reportID = 3;
constexpr unsigned char kindValues = 0;
constexpr unsigned char kindInfo = 1;
constexpr int recordsPerReport = 10;
constexpr int firstRecord = 2;
constexpr int recordSize = 6;

bool isSensorID(int sensor)
{
    return sensor >= 1 && sensor <= 16;
}

// Built by shifts, so the host's byte order does not matter: 00 00 80 3F gives 0x3F800000, which
// is 1.0.
float littleEndianFloat(const unsigned char *bytes)
{
    const std::uint32_t bits = std::uint32_t(bytes[0]) | std::uint32_t(bytes[1]) << 8
                               | std::uint32_t(bytes[2]) << 16 | std::uint32_t(bytes[3]) << 24;
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// The zero-terminated string at data[begin], ending at data[end] at the
// latest when the zero is missing; empty when begin lies beyond end.
std::string stringAt(const unsigned char *data, int begin, int end)
{
    if (begin >= end)
        return {};
    const auto *first = reinterpret_cast<const char *>(data + begin);
    const auto *zero = static_cast<const char *>(std::memchr(first, 0, std::size_t(end - begin)));
    return std::string(first, zero ? zero : first + (end - begin));
}

void decodeValues(const unsigned char *data, HidReport &report)
{
    report.kind = HidReport::Kind::Values;
    for (int r = 0; r < recordsPerReport; ++r) {
        // Six bytes each: sensor, value ID, four of float. The tenth record starts at 2 + 54 = 56
        // and ends at byte 61, the report's last.
        const unsigned char *record = data + firstRecord + recordSize * r;
        if (!isSensorID(record[0]))
            continue;
        // recordCount advances only for kept records, so they lie without gaps.
        report.records[std::size_t(report.recordCount++)] = {record[0], record[1], littleEndianFloat(record + 2)};
    }
}

void decodeInfo(const unsigned char *data, HidReport &report)
{
    const int sensor = data[2];
    if (!isSensorID(sensor))
        return;
    report.kind = HidReport::Kind::Info;
    report.sensor = sensor;
    report.name = stringAt(data, 3, reportLength);
    // One gap byte lies between the name's zero and the types.
    report.types = stringAt(data, 5 + int(report.name.size()), reportLength);
}

} // namespace

HidReport decodeReport(const unsigned char *data, int length)
{
    HidReport report;
    // The length is checked first, so a timeout (0) or short read never has its bytes looked at.
    if (length != reportLength || data[0] != reportID)
        return report;
    if (data[1] == kindValues)
        decodeValues(data, report);
    else if (data[1] == kindInfo)
        decodeInfo(data, report);
    return report;
}
