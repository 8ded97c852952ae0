/*
 * Sends values and descriptions through the encoder and back through decodeReport(), to show that
 * both sides agree on the report's layout. The encoder fills a Payload, which lacks the report ID;
 * read() puts that in front, as the decoder expects it. Value reports hold ten fixed slots, info
 * reports one sensor's name and types.
 */
#include "hidreport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

using namespace hidreport;

// Turns a payload into what a read delivers: the report ID in byte 0 and the payload from byte 1.
// The payload must be no longer than reportLength - 1.
std::vector<unsigned char> read(const Payload &payload)
{
    std::vector<unsigned char> bytes(reportLength);
    bytes[0] = reportID;
    std::copy(payload.begin(), payload.end(), bytes.begin() + 1);
    return bytes;
}

// Copies the bits out, because comparing floats would treat 0.0 and -0.0 as equal and a NaN as
// unequal to itself.
std::uint32_t bitsOf(float value)
{
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// What the encoder writes the decoder gives back bit for bit, every slot.
TEST(HidCodec, ValuesTravelBitForBit)
{
    // One value for each of the ten slots, among them negative zero, the smallest denormal,
    // infinity and NaN, which a conversion on the way could easily change.
    const float values[] = {0.0f, -0.0f, 1.0f, -2.5f, 1e-45f, 3.4e38f, std::numeric_limits<float>::infinity(),
                            std::numeric_limits<float>::quiet_NaN(), 512.0f, 123456.789f};
    Payload payload{};
    // encodeValue() gets only a slot and its contents, so the kind byte is set separately.
    payload[0] = kindValues;
    // Sensor and value ID differ in every slot, 16 and 255 down to 7 and 246, so swapped slots or
    // fields would show.
    for (int slot = 0; slot < recordsPerReport; ++slot)
        encodeValue(payload, slot, 16 - slot, 255 - slot, values[slot]);
    const std::vector<unsigned char> bytes = read(payload);
    const HidReport report = decodeReport(bytes.data(), int(bytes.size()));
    ASSERT_EQ(report.kind, HidReport::Kind::Values);
    ASSERT_EQ(report.recordCount, recordsPerReport);
    for (int slot = 0; slot < recordsPerReport; ++slot) {
        EXPECT_EQ(report.records[std::size_t(slot)].sensor, 16 - slot);
        EXPECT_EQ(report.records[std::size_t(slot)].valueID, 255 - slot);
        EXPECT_EQ(bitsOf(report.records[std::size_t(slot)].value), bitsOf(values[slot])) << "slot " << slot;
    }
    // 1.0f is 0x3F800000, least significant byte first.
    EXPECT_EQ(std::vector<unsigned char>(payload.begin() + 15, payload.begin() + 19),
              (std::vector<unsigned char>{0x00, 0x00, 0x80, 0x3F}));
}

// The bridge keeps the sensor IDs that name a connector; the firmware's
// tests see every ID, but sensor ID 0 always marks an unused value slot.
TEST(HidCodec, SensorIDsKept)
{
    Payload values{};
    values[0] = kindValues;
    // Both sides of the limit, 16 and 17, and the largest ID, 255. The zeros leave their slots
    // unused, though they carry a value too.
    const int sensors[recordsPerReport] = {0, 1, 16, 17, 255, 0, 0, 0, 0, 0};
    for (int slot = 0; slot < recordsPerReport; ++slot)
        encodeValue(values, slot, sensors[slot], slot, 1.0f);
    Payload info{};
    // Sensor 0 with a type letter, so it is an ordinary description and not a board name.
    ASSERT_TRUE(encodeInfo(info, 0, "Zero", "f"));

    const auto sensorsOf = [](const HidReport &report) {
        std::vector<int> ids;
        for (int r = 0; r < report.recordCount; ++r)
            ids.push_back(report.records[std::size_t(r)].sensor);
        return ids;
    };
    const std::vector<unsigned char> valueBytes = read(values);
    const std::vector<unsigned char> infoBytes = read(info);
    EXPECT_EQ(sensorsOf(decodeReport(valueBytes.data(), reportLength)), (std::vector<int>{1, 16}));
    EXPECT_EQ(sensorsOf(decodeReport(valueBytes.data(), reportLength, SensorIDs::Any)),
              (std::vector<int>{1, 16, 17, 255}));
    // By default sensor 0 names no connector, so the whole description is dropped; with
    // SensorIDs::Any it comes through.
    EXPECT_EQ(decodeReport(infoBytes.data(), reportLength).kind, HidReport::Kind::Ignored);
    const HidReport zero = decodeReport(infoBytes.data(), reportLength, SensorIDs::Any);
    EXPECT_EQ(zero.kind, HidReport::Kind::Info);
    EXPECT_EQ(zero.name, "Zero");
}

// Lengths of a name and its types, and whether the two fit into one report.
struct InfoCase
{
    const char *name;
    std::size_t nameLength;
    std::size_t typesLength;
    bool fits;
};

// The name, its zero, the gap byte, the types and their zero fill at most
// the 59 bytes behind the kind and the sensor ID.
TEST(HidCodec, InfoFitsOrIsRefusedWhole)
{
    // The kind, the sensor ID, the name's zero, the gap byte and the types' zero take 5 bytes. 40
    // + 16 + 5 = 61 fills the payload exactly, and one more type is too many. A name of 59 already
    // leaves no room for its own zero.
    const InfoCase cases[] = {
        {"short", 5, 3, true},
        {"longest_the_runtime_announces", 20, 20, true},
        {"exactly_full", 40, 16, true},
        {"one_byte_over", 40, 17, false},
        {"name_alone_too_long", 59, 0, false},
    };
    for (const InfoCase &c : cases) {
        SCOPED_TRACE(c.name);
        Payload payload;
        // A pattern that neither the letters nor the zeros produce, so bytes that were written can
        // be told from those left alone.
        payload.fill(0xA5);
        const Payload before = payload;
        const std::string name(c.nameLength, 'n');
        const std::string types(c.typesLength, 'f');
        ASSERT_EQ(encodeInfo(payload, 7, name, types), c.fits);
        if (!c.fits) {
            // A refusal must come before the first write, or the payload would hold half a
            // description.
            EXPECT_EQ(payload, before);
            continue;
        }
        // The gap byte and everything behind the types' zero keep what they held.
        EXPECT_EQ(payload[2 + name.size() + 1], 0xA5);
        // The first byte behind the types' zero: for "short", 2 + 5 + 2 + 3 + 1 = 13.
        const std::size_t end = 2 + name.size() + 2 + types.size() + 1;
        EXPECT_TRUE(std::all_of(payload.begin() + long(end), payload.end(), [](unsigned char b) { return b == 0xA5; }));
        const std::vector<unsigned char> bytes = read(payload);
        const HidReport report = decodeReport(bytes.data(), int(bytes.size()));
        ASSERT_EQ(report.kind, HidReport::Kind::Info);
        EXPECT_EQ(report.sensor, 7);
        EXPECT_EQ(report.name, name);
        EXPECT_EQ(report.types, types);
    }
}

} // namespace
