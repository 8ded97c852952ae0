#pragma once

#include <array>
#include <string>

// One value record of a value report.
struct ValueRecord
{
    int sensor = 0;
    int valueID = 0;
    float value = 0.0f;
};

// What one read from the board holds, decoded.
struct HidReport
{
    enum class Kind { Ignored, Values, Info };

    Kind kind = Kind::Ignored;

    // Values: the records with a sensor ID of 1 to 16, in report order.
    std::array<ValueRecord, 10> records{};
    int recordCount = 0;

    // Info: one sensor's description.
    int sensor = 0;
    std::string name;
    std::string types;
};

// Decodes the length bytes of one read (report ID in byte 0). Only 62-byte
// reads of report 3 with kind 0 (values) or 1 (info) are taken. Sensor IDs
// outside 1 to 16 have no slot in the bridge: such records and info reports
// are left out here.
HidReport decodeReport(const unsigned char *data, int length);
