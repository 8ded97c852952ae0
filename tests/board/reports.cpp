/*
 * Builds the same kinds of read through the hidreport encoders, which fill a payload without the
 * report ID; withID then puts the ID in front.
 */
#include "reports.h"

#include "hidreport.h"

#include <algorithm>

using namespace hidreport;

namespace {

Report withID(const Payload &payload)
{
    // The payload starts at byte 1, so it may hold at most reportLength - 1 bytes.
    Report report(reportLength);
    report[0] = reportID;
    std::copy(payload.begin(), payload.end(), report.begin() + 1);
    return report;
}

} // namespace

Report valueReport(const std::vector<RecordBytes> &records)
{
    Payload payload{};
    payload[0] = kindValues;
    for (int r = 0; r < recordsPerReport; ++r) {
        const RecordBytes &record = records[std::min(std::size_t(r), records.size() - 1)];
        encodeValue(payload, r, record.sensor, record.valueID, record.value);
    }
    return withID(payload);
}

Report infoReport(unsigned char sensor, const std::string &name, const std::string &types,
                  unsigned char gap, unsigned char tailFill)
{
    Payload payload;
    // Filled before encoding, so that the bytes the encoder does not write keep tailFill. For
    // "Sound" the gap is payload byte 8, which is byte 9 of the report.
    payload.fill(tailFill);
    // The gap byte follows the name's zero; the encoder leaves it as it is.
    payload.at(2 + name.size() + 1) = gap;
    encodeInfo(payload, sensor, name, types);
    return withID(payload);
}

Report boardNameReport(const std::string &name)
{
    Payload payload{};
    encodeBoardName(payload, name);
    return withID(payload);
}
