#pragma once

#include <cstddef>
#include <cstdint>

// The layout of a recording file, shared by its writer and its reader.
// All numbers are little-endian.
//
//   file:   magic "ZINTOREC", u16 format version, u32 header length,
//           header (UTF-8 JSON), u32 CRC-32 of version, length and header
//   record, version 1 (one board):
//           u64 time in microseconds since the recording started,
//           u16 length, the read's bytes (report ID first), u32 CRC-32 of
//           time, length and bytes
//   record, version 2 (several boards):
//           u64 time, u8 board number, u8 kind (RecordKind), u16 length,
//           the bytes, u32 CRC-32 of all before it in the record
//
// A record carries its own check sum, so that a reader finds the exact
// place where a file was cut or damaged and plays everything before it.
// A recording of one board stays version 1, which every bridge plays.
namespace recording {

constexpr char magic[8] = {'Z', 'I', 'N', 'T', 'O', 'R', 'E', 'C'};
constexpr std::uint16_t oneBoardVersion = 1;
constexpr std::uint16_t boardsVersion = 2;
// The newest version this bridge reads.
constexpr std::uint16_t formatVersion = boardsVersion;

// What a version 2 record holds. A board's number is given when its first
// report is recorded (Opened, its path as the bytes) and free again once it
// is removed, so that a number names one board from its Opened to its
// Removed. Readers skip kinds they do not know.
enum class RecordKind : std::uint8_t {
    Report = 0,  // the read's bytes, as in version 1
    Opened = 1,  // the board's path (may be empty)
    Removed = 2, // no bytes: the board is gone for good
};
// Board numbers are one byte: boards at once in one recording.
constexpr int mostBoards = 256;
// Larger headers are taken for damage rather than read into memory.
constexpr std::uint32_t longestHeader = 1 << 20;
// Far above any HID report (64 bytes); a larger length is damage, and so is
// 0, as a read of nothing is never recorded.
constexpr std::uint16_t longestRead = 1024;
// Times a bridge cannot have written, taken for damage: a record more than
// a week after the one before it (the first: after the start; a board away
// for longer is not waited for on playback), or later than a hundred years
// into the recording, which keeps every time in nanoseconds far inside
// 64 bits.
constexpr std::uint64_t longestGap = 7ull * 24 * 3600 * 1000000;
constexpr std::uint64_t latestTime = 36525ull * 24 * 3600 * 1000000;
// The bytes of a version 2 record besides its own.
constexpr std::size_t boardRecordOverhead = 8 + 1 + 1 + 2 + 4;

std::uint32_t crc32(const unsigned char *data, std::size_t length, std::uint32_t crc = 0);

void putU16(unsigned char *at, std::uint16_t value);
void putU32(unsigned char *at, std::uint32_t value);
void putU64(unsigned char *at, std::uint64_t value);
std::uint16_t getU16(const unsigned char *at);
std::uint32_t getU32(const unsigned char *at);
std::uint64_t getU64(const unsigned char *at);

} // namespace recording
