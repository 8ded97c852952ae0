/*
 * Computes the check sum and moves numbers to and from bytes by shifting, so that a file is the
 * same whatever the machine's byte order or alignment. Callers provide the room: two, four or
 * eight bytes, unchecked.
 */
#include "recordingformat.h"

#include <array>

namespace recording {

namespace {

// The reflected CRC-32 of zlib and PNG (polynomial 0xEDB88320).
constexpr std::array<std::uint32_t, 256> crcTable = [] {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t n = 0; n < 256; ++n) {
        // Entry n is what eight single-bit steps make of byte n, so that crc32() takes a whole
        // byte per lookup.
        std::uint32_t c = n;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}();

} // namespace

std::uint32_t crc32(const unsigned char *data, std::size_t length, std::uint32_t crc)
{
    // Undoes the final inversion of an earlier result, so that a sum can go on over a second
    // buffer as if both were one.
    crc = ~crc;
    for (std::size_t i = 0; i < length; ++i)
        crc = crcTable[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

void putU16(unsigned char *at, std::uint16_t value)
{
    at[0] = static_cast<unsigned char>(value);
    at[1] = static_cast<unsigned char>(value >> 8);
}

void putU32(unsigned char *at, std::uint32_t value)
{
    // Lowest byte first: 0x01020304 is stored as 04 03 02 01.
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<unsigned char>(value >> (8 * i));
}

void putU64(unsigned char *at, std::uint64_t value)
{
    for (int i = 0; i < 8; ++i)
        at[i] = static_cast<unsigned char>(value >> (8 * i));
}

std::uint16_t getU16(const unsigned char *at)
{
    return static_cast<std::uint16_t>(at[0] | at[1] << 8);
}

std::uint32_t getU32(const unsigned char *at)
{
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = value << 8 | at[i];
    return value;
}

std::uint64_t getU64(const unsigned char *at)
{
    std::uint64_t value = 0;
    for (int i = 7; i >= 0; --i)
        value = value << 8 | at[i];
    return value;
}

} // namespace recording
