#pragma once

#include "wireformat.h"

#include <array>
#include <cstddef>
#include <string>

// The board's HID report codec: the report's layout and encoders in
// namespace hidreport, the decoder and its types in the global namespace,
// where the bridge names them. The layout is wireformat.h's, which the
// device runtime includes as well.
namespace hidreport {
constexpr unsigned char reportID = ZINTO_REPORT_ID;
constexpr int payloadLength = ZINTO_PAYLOAD_LENGTH;
constexpr int reportLength = payloadLength + 1; // what one read gives: ID and payload
constexpr unsigned char kindValues = ZINTO_KIND_VALUES;
constexpr unsigned char kindInfo = ZINTO_KIND_INFO;
constexpr int recordsPerReport = ZINTO_RECORDS_PER_REPORT;
constexpr int recordSize = ZINTO_RECORD_SIZE;
// The runtime's descriptions: one per sensor ID, of at most textLimit bytes
// each for the name and the letters, announced at most every
// infoIntervalMs.
constexpr int sensorSlots = ZINTO_SENSOR_SLOTS;
constexpr std::size_t textLimit = ZINTO_TEXT_LIMIT;
constexpr int infoIntervalMs = ZINTO_INFO_INTERVAL_MS;

using Payload = std::array<unsigned char, payloadLength>;

// Writes record slot 0 to recordsPerReport - 1 of a value report's payload.
void encodeValue(Payload &payload, int slot, int sensor, int valueID, float value);
// Makes payload an info report. Only the bytes of the report's fields are
// written: the rest keeps what it held (the board never clears its buffer).
// False, and nothing written, when name and types with their zeros and the
// gap byte do not fit.
bool encodeInfo(Payload &payload, int sensor, const std::string &name, const std::string &types);
// Makes payload the info report that announces the board's name (any name
// that isBoardName takes), as encodeInfo does.
void encodeBoardName(Payload &payload, const std::string &name);
} // namespace hidreport

// One value record of a value report.
struct ValueRecord
{
    int sensor = 0;
    int valueID = 0;
    float value = 0.0f;

    bool operator==(const ValueRecord &other) const
    {
        return sensor == other.sensor && valueID == other.valueID && value == other.value;
    }
};

// What one read from the board holds, decoded.
struct HidReport
{
    // BoardName: the board announced its name (in name).
    enum class Kind { Ignored, Values, Info, BoardName };

    Kind kind = Kind::Ignored;

    // Values: the records of the sensor IDs kept, in report order.
    std::array<ValueRecord, hidreport::recordsPerReport> records{};
    int recordCount = 0;

    // Info: one sensor's description; BoardName: name only.
    int sensor = 0;
    std::string name;
    std::string types;
};

// Which sensor IDs a decoded report keeps. Connectors: 1 to 16, as only
// they name a connector (the bridge has no slot for others). Any: every ID
// the board sent (the firmware's tests see what the runtime wrote); value
// records of sensor ID 0 still mark unused slots and are left out.
enum class SensorIDs { Connectors, Any };

// Decodes the length bytes of one read (report ID in byte 0). Only reads of
// reportLength bytes of report 3 with a value or info kind are taken;
// records and info reports of sensor IDs not kept are left out. An info
// report of sensor ID 0 without channel letters is the board's name, taken
// when the name follows the rule of boardname.h.
HidReport decodeReport(const unsigned char *data, int length, SensorIDs kept = SensorIDs::Connectors);
