/*
 * Writes value and info reports byte by byte at literal offsets, as the 62-byte reads the tests
 * feed in. Byte 0 is 3 in both, and byte 1 tells them apart: 0 for values, 1 for info.
 */
#include "reports.h"

#include <cstdint>
#include <cstring>

Report valueReport(const std::vector<RecordBytes> &records)
{
    Report report(62, 0);
    report[0] = 3;
    report[1] = 0;
    for (std::size_t r = 0; r < 10; ++r) {
        // Needs at least one record. Of two given, the second fills places 1 to 9.
        const RecordBytes &record = records[std::min(r, records.size() - 1)];
        std::uint32_t bits;
        std::memcpy(&bits, &record.value, sizeof bits);
        unsigned char *at = &report[2 + 6 * r];
        at[0] = record.sensor;
        at[1] = record.valueID;
        // Lowest byte first, whatever the host's order: 1.0f (0x3F800000) becomes 00 00 80 3F.
        for (int b = 0; b < 4; ++b)
            at[2 + b] = static_cast<unsigned char>(bits >> (8 * b));
    }
    return report;
}

Report infoReport(unsigned char sensor, const std::string &name, const std::string &types,
                  unsigned char gap, unsigned char tailFill)
{
    Report report(62, tailFill);
    report[0] = 3;
    report[1] = 1;
    report[2] = sensor;
    std::size_t at = 3;
    for (char c : name)
        report[at++] = static_cast<unsigned char>(c);
    report[at++] = 0;
    report[at++] = gap;
    for (char c : types)
        report[at++] = static_cast<unsigned char>(c);
    report[at] = 0;
    return report;
}
