/*
 * Packs sensor values and descriptions into payloads and unpacks received reports into a
 * HidReport. The encoders count offsets from the payload's start, the decoders from the report ID
 * in front of it, so theirs are one higher. decodeReport checks length and ID, then lets the kind
 * byte choose between decodeValues and decodeInfo.
 */
#include "hidreport.h"

#include "boardname.h"
#include "connectors.h"

#include <cstdint>
#include <cstring>

using namespace hidreport;

namespace {

// A read holds the report ID in front of the payload.
constexpr int firstRecord = 1 + ZINTO_FIRST_RECORD;
constexpr int infoSensor = 1 + ZINTO_INFO_SENSOR;
constexpr int infoName = 1 + ZINTO_INFO_NAME;

static_assert(ZINTO_FIRST_RECORD + recordsPerReport * recordSize <= payloadLength, "the records fit the payload");
// Every description the runtime takes fits one info report.
static_assert(ZINTO_INFO_NAME + (ZINTO_TEXT_LIMIT + 1) + ZINTO_INFO_GAP + (ZINTO_TEXT_LIMIT + 1) <= payloadLength,
              "the longest description fits an info report");
// Every connector number is a sensor ID the runtime keeps.
static_assert(ZINTO_SENSOR_SLOTS == zintoboard::connectorCount + 1, "a sensor slot for every connector and for 0");

// Unless kept is Any, a sensor must have a connector, so 0 and numbers above connectorCount are
// dropped.
bool isKept(int sensor, SensorIDs kept)
{
    return kept == SensorIDs::Any || zintoboard::connectorAt(sensor) != nullptr;
}

float littleEndianFloat(const unsigned char *bytes)
{
    // Shifts give the same bits on a host of either byte order: 00 00 80 3f becomes 0x3f800000,
    // which is 1.0.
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

void decodeValues(const unsigned char *data, SensorIDs kept, HidReport &report)
{
    report.kind = HidReport::Kind::Values;
    for (int r = 0; r < recordsPerReport; ++r) {
        const unsigned char *record = data + firstRecord + recordSize * r;
        // Sensor 0 marks an empty record and is skipped even with Any. The loop goes on after it,
        // and the records kept move up without gaps.
        if (record[0] == 0 || !isKept(record[0], kept))
            continue;
        report.records[std::size_t(report.recordCount++)] = {record[0], record[1], littleEndianFloat(record + 2)};
    }
}

void decodeInfo(const unsigned char *data, SensorIDs kept, HidReport &report)
{
    const int sensor = data[infoSensor];
    std::string name = stringAt(data, infoName, reportLength);
    // If the name has no zero, it runs to the report's end; this start then lies beyond it and
    // types comes out empty.
    std::string types = stringAt(data, infoName + int(name.size()) + 1 + ZINTO_INFO_GAP, reportLength);
    // Tested before isKept, so a board's name gets through whatever kept says. A name that breaks
    // the rule goes on as an ordinary description.
    if (sensor == ZINTO_BOARD_INFO && types.empty() && zintoboard::isBoardName(name)) {
        report.kind = HidReport::Kind::BoardName;
        report.name = std::move(name);
        return;
    }
    if (!isKept(sensor, kept))
        return;
    report.kind = HidReport::Kind::Info;
    report.sensor = sensor;
    report.name = std::move(name);
    report.types = std::move(types);
}

} // namespace

// Writes one record and leaves the kind byte to the caller. slot runs from 0 to recordsPerReport -
// 1.
void hidreport::encodeValue(Payload &payload, int slot, int sensor, int valueID, float value)
{
    unsigned char *record = payload.data() + ZINTO_FIRST_RECORD + recordSize * slot;
    record[0] = static_cast<unsigned char>(sensor);
    record[1] = static_cast<unsigned char>(valueID);
    // Least significant byte first, as the board's memory holds a float.
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    for (int i = 0; i < 4; ++i)
        record[2 + i] = static_cast<unsigned char>(bits >> (8 * i));
}

bool hidreport::encodeInfo(Payload &payload, int sensor, const std::string &name, const std::string &types)
{
    const std::size_t nameSize = name.size() + 1;
    const std::size_t typesAt = ZINTO_INFO_NAME + nameSize + ZINTO_INFO_GAP;
    // Both strings count with their zero, and an exact fit is accepted. The test comes before the
    // first write, so a refused description leaves the payload untouched.
    if (typesAt + types.size() + 1 > payload.size())
        return false;
    payload[0] = kindInfo;
    payload[ZINTO_INFO_SENSOR] = static_cast<unsigned char>(sensor);
    std::memcpy(payload.data() + ZINTO_INFO_NAME, name.c_str(), nameSize);
    std::memcpy(payload.data() + typesAt, types.c_str(), types.size() + 1);
    return true;
}

void hidreport::encodeBoardName(Payload &payload, const std::string &name)
{
    static_assert(ZINTO_INFO_NAME + ZINTO_BOARD_NAME_LIMIT + 1 + ZINTO_INFO_GAP + 1 <= ZINTO_PAYLOAD_LENGTH,
                  "the longest name fits an info report");
    // The result can be ignored for a name within the limit, as the assertion above shows that it
    // fits.
    encodeInfo(payload, ZINTO_BOARD_INFO, name, std::string());
}

HidReport decodeReport(const unsigned char *data, int length, SensorIDs kept)
{
    HidReport report;
    // The length is compared first, so data is not read at all after a short or failed read.
    if (length != reportLength || data[0] != reportID)
        return report;
    if (data[1] == kindValues)
        decodeValues(data, kept, report);
    else if (data[1] == kindInfo)
        decodeInfo(data, kept, report);
    return report;
}
