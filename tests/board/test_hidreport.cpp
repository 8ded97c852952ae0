/*
 * Feeds hand-built reports to decodeReport() and compares the outcome: sensor values, a sensor's
 * description, a board name, or nothing of use. The helpers from reports.h lay out the bytes, and
 * withByte() and resized() then spoil a report in one place. Each case pairs such bytes with an
 * Expected, of which only the fields belonging to its kind are compared.
 */
#include "hidreport.h"
#include "reports.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

namespace {

// What a report must decode to. Fields that its kind does not use stay empty or 0.
struct Expected
{
    HidReport::Kind kind;
    std::vector<RecordBytes> records; // Values
    int sensor;                       // Info
    std::string name;
    std::string types;
};

Expected values(std::vector<RecordBytes> records)
{
    return {HidReport::Kind::Values, std::move(records), 0, {}, {}};
}

Expected info(int sensor, std::string name, std::string types)
{
    return {HidReport::Kind::Info, {}, sensor, std::move(name), std::move(types)};
}

// Sensor 0 here is a filler; the test does not compare it for a board name.
Expected boardName(std::string name)
{
    return {HidReport::Kind::BoardName, {}, 0, std::move(name), {}};
}

Expected ignored()
{
    return {HidReport::Kind::Ignored, {}, 0, {}, {}};
}

// The raw bytes of one read and their expected meaning.
struct DecodeCase
{
    const char *name;
    Report bytes;
    Expected expected;
};

void PrintTo(const DecodeCase &c, std::ostream *os)
{
    *os << c.name;
}

// Takes its report by value, so the shared report it starts from stays as it was.
Report withByte(Report report, std::size_t index, unsigned char value)
{
    report[index] = value;
    return report;
}

// Cuts bytes off the end or adds zeros there; a whole report has 62 bytes.
Report resized(Report report, std::size_t size)
{
    report.resize(size, 0);
    return report;
}

// An info report whose name runs without a zero up to byte 61.
Report unterminatedName()
{
    // The name starts at byte 3, behind the report ID, the kind and the sensor ID, so bytes 3 to
    // 61 give it 59 letters and leave no room for types.
    Report report = infoReport(4, "", "");
    for (std::size_t i = 3; i < 62; ++i)
        report[i] = 'N';
    return report;
}

// Ten records fill a report. The IDs reach the limits, sensor 16 and value ID 255, and the last
// value is negative zero.
const std::vector<RecordBytes> tenSensors = {
    {1, 0, 1.0f},  {2, 1, -2.5f}, {3, 2, 512.0f}, {4, 0, 0.0f},   {5, 3, 1e-3f},
    {6, 0, 7.0f},  {7, 1, 8.0f},  {8, 0, 3.25f},  {9, 19, 1e30f}, {16, 255, -0.0f},
};

// Written out by hand, so the byte order is checked without help from valueReport(). Behind the
// report ID and the kind come ten records of 6 bytes: sensor, value ID and four bytes of value. 00
// 00 00 44 reads as 0x44000000, which is 512.
const Report oneDotZero = {3, 0, 1, 0, 0x00, 0x00, 0x80, 0x3F, 1, 0, 0x00, 0x00, 0x00, 0x44, 1, 0, 0, 0, 0, 0,
                           1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0,
                           1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0};

// valueReport() repeats its last record in the free slots: of five records, sensors 0, 17 and 255
// drop out, which leaves 16 once and 1 six times. A name of 56 letters ends at byte 58, its zero
// is byte 59 and the gap byte 60, so a single type fits in byte 61 and ends with the report.
// Sensor 0 without types announces a board name, accepted from 1 to 16 characters and without a
// space; with types it is dropped. Lengths of 61 and 63 bytes are ignored, not read in part.
const DecodeCase decodeCases[] = {
    {"value_report_ten_records_in_order", valueReport(tenSensors), values(tenSensors)},
    {"value_bytes_little_endian",
     oneDotZero,
     values({{1, 0, 1.0f}, {1, 0, 512.0f}, {1, 0, 0}, {1, 0, 0}, {1, 0, 0}, {1, 0, 0}, {1, 0, 0}, {1, 0, 0}, {1, 0, 0}, {1, 0, 0}})},
    {"value_records_with_ids_0_and_17_dropped",
     valueReport({{0, 0, 1}, {17, 0, 2}, {16, 0, 3}, {255, 0, 4}, {1, 0, 5}}),
     values({{16, 0, 3}, {1, 0, 5}, {1, 0, 5}, {1, 0, 5}, {1, 0, 5}, {1, 0, 5}, {1, 0, 5}})},
    {"info_sound_fff", infoReport(1, "Sound", "fff"), info(1, "Sound", "fff")},
    {"info_gap_byte_zero", infoReport(2, "Sound", "fff", 0x00), info(2, "Sound", "fff")},
    {"info_gap_byte_a_letter", infoReport(2, "Sound", "fff", 'b'), info(2, "Sound", "fff")},
    {"info_longest_description",
     infoReport(16, std::string(20, 'n'), std::string(20, 'f')),
     info(16, std::string(20, 'n'), std::string(20, 'f'))},
    {"info_leftovers_behind_types", infoReport(5, "GPS", "fff", 0x01, 'x'), info(5, "GPS", "fff")},
    {"info_empty_types", infoReport(3, "Light", ""), info(3, "Light", "")},
    {"info_name_with_space_as_sent", infoReport(7, "US Ranger", "f"), info(7, "US Ranger", "f")},
    {"info_name_without_zero", unterminatedName(), info(4, std::string(59, 'N'), "")},
    {"info_types_cut_at_report_end",
     withByte(infoReport(6, std::string(56, 'n'), ""), 61, 'f'),
     info(6, std::string(56, 'n'), "f")},
    {"info_sensor_0_dropped", infoReport(0, "Sound", "f"), ignored()},
    {"board_name", infoReport(0, "left", ""), boardName("left")},
    {"board_name_longest", infoReport(0, std::string(16, 'x'), "", 'f'), boardName(std::string(16, 'x'))},
    {"board_name_too_long_dropped", infoReport(0, std::string(17, 'x'), ""), ignored()},
    {"board_name_with_space_dropped", infoReport(0, "le ft", ""), ignored()},
    {"board_name_empty_dropped", infoReport(0, "", ""), ignored()},
    {"info_sensor_17_dropped", infoReport(17, "Sound", "f"), ignored()},
    {"kind_2_ignored", withByte(valueReport(tenSensors), 1, 2), ignored()},
    {"report_id_2_ignored", withByte(valueReport(tenSensors), 0, 2), ignored()},
    {"61_bytes_ignored", resized(valueReport(tenSensors), 61), ignored()},
    {"63_bytes_ignored", resized(infoReport(1, "Sound", "f"), 63), ignored()},
    {"empty_read_ignored", Report{}, ignored()},
};

class DecodeReport : public testing::TestWithParam<DecodeCase>
{
};

// The kind is settled first, since it decides which of the fields mean anything.
TEST_P(DecodeReport, Decodes)
{
    const DecodeCase &c = GetParam();
    const HidReport report = decodeReport(c.bytes.data(), int(c.bytes.size()));

    ASSERT_EQ(report.kind, c.expected.kind);
    if (report.kind == HidReport::Kind::Values) {
        // Must hold before the loop, which indexes the decoded records by the expected count.
        ASSERT_EQ(report.recordCount, int(c.expected.records.size()));
        for (std::size_t r = 0; r < c.expected.records.size(); ++r) {
            SCOPED_TRACE("record " + std::to_string(r));
            EXPECT_EQ(report.records[r].sensor, c.expected.records[r].sensor);
            EXPECT_EQ(report.records[r].valueID, c.expected.records[r].valueID);
            // Bit for bit: the value travels unchanged (-0.0 included).
            EXPECT_EQ(std::signbit(report.records[r].value), std::signbit(c.expected.records[r].value));
            // This alone would accept 0.0 for -0.0, which is why the sign is compared as well.
            EXPECT_EQ(report.records[r].value, c.expected.records[r].value);
        }
    }
    if (report.kind == HidReport::Kind::BoardName) {
        EXPECT_EQ(report.name, c.expected.name);
    }
    if (report.kind == HidReport::Kind::Info) {
        EXPECT_EQ(report.sensor, c.expected.sensor);
        EXPECT_EQ(report.name, c.expected.name);
        EXPECT_EQ(report.types, c.expected.types);
    }
}

// Takes the test names from the cases, so these must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(Reports, DecodeReport, testing::ValuesIn(decodeCases),
                         [](const testing::TestParamInfo<DecodeCase> &info) { return std::string(info.param.name); });

} // namespace
