#pragma once

#include <array>
#include <string>

// The board's HID report codec: the report's layout and encoders in
// namespace hidreport, the decoder and its types in the global namespace,
// where the bridge names them.
//
// The board's one HID input report: report ID 3 and a 61-byte payload.
// Payload byte 0 is the kind. A value report holds ten records of six
// bytes: sensor ID, value ID, the value as a little-endian float; sensor ID
// 0 marks an unused record. An info report holds the sensor ID, the short
// name and its zero, one gap byte, the channel letters and their zero.
namespace hidreport {
constexpr unsigned char reportID = 3;
constexpr int payloadLength = 61;
constexpr int reportLength = payloadLength + 1; // what one read gives: ID and payload
constexpr unsigned char kindValues = 0;
constexpr unsigned char kindInfo = 1;
constexpr int recordsPerReport = 10;
constexpr int recordSize = 6;

using Payload = std::array<unsigned char, payloadLength>;

// Writes record slot 0 to recordsPerReport - 1 of a value report's payload.
void encodeValue(Payload &payload, int slot, int sensor, int valueID, float value);
// Makes payload an info report. Only the bytes of the report's fields are
// written: the rest keeps what it held (the board never clears its buffer).
// False, and nothing written, when name and types with their zeros and the
// gap byte do not fit.
bool encodeInfo(Payload &payload, int sensor, const std::string &name, const std::string &types);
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
    enum class Kind { Ignored, Values, Info };

    Kind kind = Kind::Ignored;

    // Values: the records of the sensor IDs kept, in report order.
    std::array<ValueRecord, hidreport::recordsPerReport> records{};
    int recordCount = 0;

    // Info: one sensor's description.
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
// records and info reports of sensor IDs not kept are left out.
HidReport decodeReport(const unsigned char *data, int length, SensorIDs kept = SensorIDs::Connectors);
