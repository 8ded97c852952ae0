// Recording files: what the writer leaves behind read back by the reader,
// including files cut off or damaged anywhere, of one board and of
// several; the playback's timing on the real clock; the CSV export of
// known recordings.
#include "conditionjson.h"
#include "csvexport.h"
#include "playback.h"
#include "recorder.h"
#include "recordingheader.h"
#include "recordingreader.h"
#include "recordingtap.h"
#include "recordingwriter.h"
#include "recordingfolder.h"
#include "reports.h"
#include "scripteddevice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <tuple>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

struct Entry
{
    std::uint64_t micros;
    Report bytes;
};

using Kind = recording::RecordKind;

struct BoardEntry
{
    std::uint64_t micros;
    int board;
    Kind kind;
    Report bytes;

    bool operator==(const BoardEntry &o) const
    {
        return micros == o.micros && board == o.board && kind == o.kind && bytes == o.bytes;
    }
};

void PrintTo(const BoardEntry &e, std::ostream *os)
{
    *os << e.micros << " board " << e.board << " kind " << int(e.kind) << " " << e.bytes.size() << " bytes";
}

Report text(const std::string &path)
{
    return Report(path.begin(), path.end());
}

class RecordingFiles : public RecordingFolder
{
protected:

    void write(const std::vector<Entry> &entries, const std::string &header = "{\"format\":\"zinto-recording\"}")
    {
        RecordingWriter writer;
        std::string error;
        ASSERT_TRUE(writer.open(path, header, error)) << error;
        for (const Entry &e : entries)
            ASSERT_TRUE(writer.append(e.micros, e.bytes.data(), e.bytes.size(), error)) << error;
    }

    // A recording of several boards (version 2), as the recorder writes it.
    void writeBoards(const std::vector<BoardEntry> &entries)
    {
        RecordingWriter writer;
        std::string error;
        ASSERT_TRUE(writer.open(path, "{\"format\":\"zinto-recording\"}", error, recording::boardsVersion)) << error;
        for (const BoardEntry &e : entries)
            ASSERT_TRUE(writer.append(e.micros, e.kind, e.board, e.bytes.data(), e.bytes.size(), error)) << error;
    }

    std::vector<BoardEntry> readBoards(RecordingReader::Result &end, std::string &why)
    {
        RecordingReader reader;
        std::vector<BoardEntry> read;
        if (!reader.open(path, why))
            return read;
        RecordingReader::Record record;
        while ((end = reader.next(record)) == RecordingReader::Result::Record)
            read.push_back({record.micros, record.board, record.kind, record.bytes});
        why = reader.end();
        return read;
    }

    std::string bytes() const
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    void replaceBytes(const std::string &content) const { std::ofstream(path, std::ios::binary) << content; }

    // Every record the reader gives, and how it ended.
    std::vector<Entry> readAll(RecordingReader::Result &end, std::string *error = nullptr)
    {
        RecordingReader reader;
        std::string why;
        std::vector<Entry> read;
        if (!reader.open(path, why)) {
            if (error)
                *error = why;
            end = RecordingReader::Result::Damaged;
            return read;
        }
        RecordingReader::Record record;
        while ((end = reader.next(record)) == RecordingReader::Result::Record)
            read.push_back({record.micros, record.bytes});
        if (error)
            *error = reader.end();
        return read;
    }
};

// Reports as the simulated board makes them, 10 ms apart, info first.
std::vector<Entry> someReports(int count)
{
    std::vector<Entry> entries{{0, infoReport(1, "Sound", "f")}};
    for (int i = 1; i < count; ++i)
        entries.push_back({std::uint64_t(i) * 10000, valueReport({{1, 0, float(i)}, {0, 0, 0.0f}})});
    return entries;
}

bool same(const std::vector<Entry> &a, const std::vector<Entry> &b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const Entry &x, const Entry &y) { return x.micros == y.micros && x.bytes == y.bytes; });
}

TEST_F(RecordingFiles, ReadsBackWhatWasWritten)
{
    const std::vector<Entry> written = someReports(20);
    write(written, "{\"setup\":{\"sampleRate\":100}}");
    RecordingReader reader;
    std::string error;
    ASSERT_TRUE(reader.open(path, error)) << error;
    EXPECT_EQ(reader.header(), "{\"setup\":{\"sampleRate\":100}}");
    RecordingReader::Result end;
    EXPECT_TRUE(same(readAll(end), written));
    EXPECT_EQ(end, RecordingReader::Result::End);
}

// A crash or a full disk can stop a write anywhere: every cut inside the
// last record gives all records before it and says "cut off".
TEST_F(RecordingFiles, ACutFileReadsUpToTheCut)
{
    const std::vector<Entry> written = someReports(5);
    write(written);
    const std::string whole = bytes();
    const std::size_t lastRecord = whole.size() - (62 + 14);
    for (std::size_t length = lastRecord; length < whole.size(); ++length) {
        replaceBytes(whole.substr(0, length));
        RecordingReader::Result end;
        std::string why;
        const std::vector<Entry> read = readAll(end, &why);
        EXPECT_TRUE(same(read, std::vector<Entry>(written.begin(), written.end() - 1))) << length;
        EXPECT_EQ(end, length == lastRecord ? RecordingReader::Result::End : RecordingReader::Result::Cut) << length;
        if (length > lastRecord) {
            EXPECT_NE(why.find("cut off after 0.030 s (4 reports, byte " + std::to_string(lastRecord) + ")"),
                      std::string::npos)
                << why;
        }
    }
}

TEST_F(RecordingFiles, DamageInTheMiddleEndsTheRecordingThere)
{
    const std::vector<Entry> written = someReports(10);
    write(written);
    const std::string whole = bytes();
    const std::size_t third = whole.size() - 7 * (62 + 14);
    // A flipped bit in the time, the length, the report and the check sum.
    for (std::size_t at : {third, third + 8, third + 30, third + 75}) {
        std::string damaged = whole;
        damaged[at] = char(damaged[at] ^ 0x10);
        replaceBytes(damaged);
        RecordingReader::Result end;
        std::string why;
        EXPECT_TRUE(same(readAll(end, &why), std::vector<Entry>(written.begin(), written.begin() + 3))) << at;
        EXPECT_EQ(end, RecordingReader::Result::Damaged) << at;
        EXPECT_NE(why.find("is damaged after 0.020 s (3 reports"), std::string::npos) << why;
    }

    // Intact records whose time runs backwards are damage too.
    write({{5000, infoReport(1, "Sound", "f")}, {4000, infoReport(1, "Sound", "f")}});
    RecordingReader::Result end;
    EXPECT_EQ(readAll(end).size(), 1u);
    EXPECT_EQ(end, RecordingReader::Result::Damaged);
}

// Several boards: each record says which board and what it is; a cut
// anywhere in the last record reads everything before it; what no bridge
// writes is damage, and a kind of a later version is skipped.
TEST_F(RecordingFiles, SeveralBoardsReadBackToACutOrDamage)
{
    const std::vector<BoardEntry> written{{1000, 0, Kind::Opened, text("/dev/hidraw3")},
                                          {1000, 0, Kind::Report, boardNameReport("left")},
                                          {1100, 1, Kind::Opened, text("simulated")},
                                          {1200, 1, Kind::Report, infoReport(1, "Sound", "f")},
                                          {2000, 0, Kind::Report, valueReport({{1, 0, 1}, {0, 0, 0}})},
                                          {2500, 1, Kind::Removed, {}},
                                          {3000, 0, Kind::Report, valueReport({{1, 0, 2}, {0, 0, 0}})}};
    writeBoards(written);
    RecordingReader::Result end = RecordingReader::Result::Record;
    std::string why;
    EXPECT_EQ(readBoards(end, why), written);
    EXPECT_EQ(end, RecordingReader::Result::End);
    EXPECT_EQ(bytes()[8], 2);

    const std::string whole = bytes();
    const std::size_t lastRecord = whole.size() - (62 + recording::boardRecordOverhead);
    const std::vector<BoardEntry> beforeLast(written.begin(), written.end() - 1);
    for (std::size_t length = lastRecord + 1; length < whole.size(); ++length) {
        replaceBytes(whole.substr(0, length));
        EXPECT_EQ(readBoards(end, why), beforeLast) << length;
        EXPECT_EQ(end, RecordingReader::Result::Cut) << length;
        EXPECT_NE(why.find("cut off after 0.003 s (6 records, byte " + std::to_string(lastRecord) + ")"),
                  std::string::npos)
            << why;
    }

    struct Case
    {
        const char *name;
        BoardEntry inserted;
        bool damage;
    };
    for (const Case &c : {Case{"removal_with_bytes", {2600, 0, Kind::Removed, text("x")}, true},
                          Case{"empty_report", {2600, 0, Kind::Report, {}}, true},
                          Case{"later_kind", {2600, 0, Kind(7), text("for a later bridge")}, false}}) {
        std::vector<BoardEntry> entries = written;
        entries.insert(entries.end() - 1, c.inserted);
        writeBoards(entries);
        const std::vector<BoardEntry> read = readBoards(end, why);
        EXPECT_EQ(end, c.damage ? RecordingReader::Result::Damaged : RecordingReader::Result::End) << c.name;
        EXPECT_EQ(read, c.damage ? beforeLast : written) << c.name;
    }
}

// A version 2 recording made byte by byte from the format's description,
// without the product's writer: the reader takes what the description
// allows and stops at each thing it calls damage, with the records before.
namespace handmade {

std::uint32_t crc32(const std::string &bytes)
{
    std::uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char byte : bytes) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

std::string little(std::uint64_t value, int bytes)
{
    std::string out;
    for (int i = 0; i < bytes; ++i)
        out += char((value >> (8 * i)) & 0xFF);
    return out;
}

std::string file(const std::string &header, const std::vector<std::string> &records)
{
    const std::string checked = little(2, 2) + little(header.size(), 4) + header;
    std::string out = "ZINTOREC" + checked + little(crc32(checked), 4);
    for (const std::string &record : records)
        out += record;
    return out;
}

std::string record(std::uint64_t micros, int board, int kind, const std::string &bytes)
{
    const std::string checked = little(micros, 8) + char(board) + char(kind) + little(bytes.size(), 2) + bytes;
    return checked + little(crc32(checked), 4);
}

std::string report(const Report &bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

} // namespace handmade

TEST_F(RecordingFiles, AVersion2FileMadeFromTheDescriptionReads)
{
    using namespace handmade;
    const std::string header = "{\"format\":\"zinto-recording\",\"recordedBy\":\"by hand\"}";
    const std::string value = report(valueReport({{1, 0, 1}, {0, 0, 0}}));
    // Board 255, the highest number, and a path of the longest length.
    const std::vector<std::string> records{record(1000, 0, 1, "/dev/hidraw3"),
                                           record(1000, 0, 0, value),
                                           record(1500, 255, 1, std::string(1024, 'p')),
                                           record(2000, 255, 0, value),
                                           record(2500, 255, 2, ""),
                                           record(3000, 0, 0, value),
                                           record(4000, 0, 0, value)};
    replaceBytes(file(header, records));
    RecordingReader reader;
    std::string why;
    ASSERT_TRUE(reader.open(path, why)) << why;
    EXPECT_EQ(reader.header(), header);
    RecordingReader::Result end = RecordingReader::Result::Record;
    const std::vector<BoardEntry> read = readBoards(end, why);
    const Report valueBytes(value.begin(), value.end());
    const std::vector<BoardEntry> expected{{1000, 0, Kind::Opened, text("/dev/hidraw3")},
                                           {1000, 0, Kind::Report, valueBytes},
                                           {1500, 255, Kind::Opened, text(std::string(1024, 'p'))},
                                           {2000, 255, Kind::Report, valueBytes},
                                           {2500, 255, Kind::Removed, {}},
                                           {3000, 0, Kind::Report, valueBytes},
                                           {4000, 0, Kind::Report, valueBytes}};
    EXPECT_EQ(read, expected);
    EXPECT_EQ(end, RecordingReader::Result::End) << why;

    // The fourth record damaged: the three before it are read, then the
    // reader says "damaged". Offsets in a record: time 0, board 8, kind 9,
    // length 10, bytes 12, check after them.
    const std::size_t fourth = file(header, {}).size() + records[0].size() + records[1].size() + records[2].size();
    const std::size_t checkAt = fourth + 12 + value.size();
    struct Case
    {
        const char *name;
        std::string content;
    };
    const auto flipped = [&](std::size_t at) {
        std::string bytes = file(header, records);
        bytes[at] = char(bytes[at] ^ 0x01);
        return bytes;
    };
    const auto replaced = [&](const std::string &fourthRecord) {
        std::vector<std::string> changed = records;
        changed[3] = fourthRecord;
        return file(header, changed);
    };
    for (const Case &c : {Case{"board_bit", flipped(fourth + 8)}, Case{"kind_bit", flipped(fourth + 9)},
                          Case{"length_bit", flipped(fourth + 10)}, Case{"check_bit", flipped(checkAt + 2)},
                          Case{"path_of_1025_bytes", replaced(record(2000, 1, 1, std::string(1025, 'p')))},
                          Case{"report_of_1025_bytes", replaced(record(2000, 255, 0, std::string(1025, 'r')))},
                          Case{"time_backwards", replaced(record(1400, 255, 0, value))}}) {
        replaceBytes(c.content);
        const std::vector<BoardEntry> before = readBoards(end, why);
        EXPECT_EQ(before, std::vector<BoardEntry>(expected.begin(), expected.begin() + 3)) << c.name;
        EXPECT_EQ(end, RecordingReader::Result::Damaged) << c.name << ": " << why;
    }
}

// At most 256 boards at once are recorded: the 257th is read, not recorded,
// and the numbers run from 0 to 255.
TEST_F(RecordingFiles, AtMost256BoardsAtOnceAreRecorded)
{
    const Report report = valueReport({{1, 0, 1}, {0, 0, 0}});
    auto recorder = std::make_shared<Recorder>(path, recording::boardsVersion);
    std::string error;
    ASSERT_TRUE(recorder->start("{}", error)) << error;
    std::vector<std::unique_ptr<RecordingTap>> taps;
    unsigned char buffer[256];
    for (int i = 0; i < 257; ++i) {
        auto device = std::make_unique<ScriptedDevice>(
            std::vector<ScriptedDevice::Step>{ScriptedDevice::Step::openSucceeds(), ScriptedDevice::Step::read(report)});
        device->boardPath = "/board" + std::to_string(i);
        taps.push_back(std::make_unique<RecordingTap>(std::move(device), recorder));
        ASSERT_TRUE(taps.back()->open());
        EXPECT_EQ(taps.back()->read(buffer, sizeof buffer, 0), int(report.size())) << "board " << i << " is read";
    }
    RecordingReader::Result end;
    std::string why;
    const std::vector<BoardEntry> read = readBoards(end, why);
    ASSERT_EQ(read.size(), 2u * 256);
    for (int i = 0; i < 256; ++i) {
        EXPECT_EQ(read[2 * std::size_t(i)], (BoardEntry{read[2 * std::size_t(i)].micros, i, Kind::Opened,
                                                        text("/board" + std::to_string(i))}));
        EXPECT_EQ(read[2 * std::size_t(i) + 1].kind, Kind::Report);
    }
    EXPECT_EQ(end, RecordingReader::Result::End);
}

// The taps of several boards write into one recording: each board numbered
// from its first read, its number free again once its tap goes.
TEST_F(RecordingFiles, TheBoardsTapsShareOneRecording)
{
    const Report report = valueReport({{1, 0, 1}, {0, 0, 0}});
    const auto board = [&report](const std::string &path) {
        auto device = std::make_unique<ScriptedDevice>(std::vector<ScriptedDevice::Step>{
            ScriptedDevice::Step::openSucceeds(), ScriptedDevice::Step::read(report),
            ScriptedDevice::Step::read(report)});
        device->boardPath = path;
        return device;
    };
    auto recorder = std::make_shared<Recorder>(path, recording::boardsVersion);
    std::string error;
    ASSERT_TRUE(recorder->start("{}", error)) << error;
    unsigned char buffer[256];
    {
        RecordingTap a(board("/a"), recorder);
        auto b = std::make_unique<RecordingTap>(board("/b"), recorder);
        ASSERT_TRUE(a.open() && b->open());
        a.read(buffer, sizeof buffer, 0);
        b->read(buffer, sizeof buffer, 0);
        a.read(buffer, sizeof buffer, 0);
        b.reset();
        RecordingTap c(board("/c"), recorder);
        ASSERT_TRUE(c.open());
        c.read(buffer, sizeof buffer, 0);
    }
    RecordingReader::Result end;
    std::string why;
    std::vector<std::tuple<int, Kind, Report>> got;
    std::uint64_t last = 0;
    for (const BoardEntry &e : readBoards(end, why)) {
        got.emplace_back(e.board, e.kind, e.bytes);
        EXPECT_GE(e.micros, last);
        last = e.micros;
    }
    const std::vector<std::tuple<int, Kind, Report>> expected{
        {0, Kind::Opened, text("/a")}, {0, Kind::Report, report}, {1, Kind::Opened, text("/b")},
        {1, Kind::Report, report},     {0, Kind::Report, report}, {1, Kind::Removed, {}},
        {1, Kind::Opened, text("/c")}, {1, Kind::Report, report}, {1, Kind::Removed, {}},
        {0, Kind::Removed, {}}};
    EXPECT_EQ(got, expected);
    EXPECT_EQ(end, RecordingReader::Result::End);

    // One board: version 1, the reports alone, as a bridge of one board wrote them.
    recorder.reset();
    auto single = std::make_shared<Recorder>(path, recording::oneBoardVersion);
    ASSERT_TRUE(single->start("{}", error)) << error;
    {
        RecordingTap a(board("/a"), single);
        ASSERT_TRUE(a.open());
        a.read(buffer, sizeof buffer, 0);
    }
    EXPECT_EQ(bytes()[8], 1);
    EXPECT_EQ(readAll(end).size(), 1u);
    EXPECT_EQ(end, RecordingReader::Result::End);
}

TEST_F(RecordingFiles, RefusesWhatItCannotPlay)
{
    write(someReports(3));
    const std::string whole = bytes();
    std::string newer = whole;
    newer[8] = 3;
    std::string badHeader = whole;
    badHeader[20] = 'X';
    struct Case
    {
        const char *name;
        std::string content;
        std::string error;
    };
    for (const Case &c : {Case{"text", "ZINTO is a board\n", " is not a recording"},
                          Case{"empty", "", " is not a recording"},
                          Case{"newer", newer, " is a recording of a newer format (3; this version reads 2)"},
                          Case{"header", badHeader, " is a damaged recording (its header does not read)"},
                          Case{"header_cut", whole.substr(0, 25), " is a damaged recording (its header does not read)"}}) {
        replaceBytes(c.content);
        RecordingReader reader;
        std::string error;
        EXPECT_FALSE(reader.open(path, error)) << c.name;
        EXPECT_EQ(error, path + c.error) << c.name;
    }

    // A FIFO is refused at once, by the reader and by the writer: waiting
    // for its other end would hold up the bridge's start.
    const std::string fifo = dir + "/fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    RecordingReader reader;
    RecordingWriter writer;
    std::string error;
    EXPECT_FALSE(reader.open(fifo, error));
    EXPECT_EQ(error, fifo + " is not a recording (not a regular file)");
    EXPECT_FALSE(writer.open(fifo, "{}", error));
    EXPECT_EQ(error, "cannot record into " + fifo + ": not a regular file");
    EXPECT_FALSE(writer.open(dir + "/none/take.zrec", "{}", error));
    EXPECT_EQ(error, "cannot record into " + dir + "/none/take.zrec: No such file or directory");
}

TEST_F(RecordingFiles, ASecondWriterLeavesTheFirstsRecordingAlone)
{
    RecordingWriter first;
    std::string error;
    ASSERT_TRUE(first.open(path, "{}", error));
    const Report report = infoReport(1, "Sound", "f");
    ASSERT_TRUE(first.append(0, report.data(), report.size(), error));
    RecordingWriter second;
    EXPECT_FALSE(second.open(path, "{}", error));
    EXPECT_EQ(error, "cannot record into " + path + ": another bridge records into it");
    ASSERT_TRUE(first.append(1000, report.data(), report.size(), error));
    RecordingReader::Result end;
    EXPECT_EQ(readAll(end).size(), 2u);
    EXPECT_EQ(end, RecordingReader::Result::End);
}

// The file size limit stands in for a full disk: the write that fails stops
// the recording, and the file still ends with a whole record.
TEST_F(RecordingFiles, AFailingWriteLeavesAWholeFile)
{
    const pid_t child = ::fork();
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{1000, 1000};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        RecordingWriter writer;
        std::string error;
        if (!writer.open(path, "{}", error))
            ::_exit(100);
        const Report report = infoReport(1, "Sound", "f");
        int appended = 0;
        while (writer.append(std::uint64_t(appended) * 1000, report.data(), report.size(), error))
            ++appended;
        const bool told = error == "recording into " + path + " stopped: File too large";
        ::_exit(told && !writer.isOpen() ? appended : 101);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    const int appended = WEXITSTATUS(status);
    ASSERT_LT(appended, 100);
    RecordingReader::Result end;
    EXPECT_EQ(int(readAll(end).size()), appended);
    EXPECT_EQ(end, RecordingReader::Result::End);
}

// A start that fails (the header does not fit under the limit) leaves no
// file behind to read as a damaged recording.
TEST_F(RecordingFiles, AFailedStartLeavesNoFile)
{
    const pid_t child = ::fork();
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{10, 10};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        RecordingWriter writer;
        std::string error;
        const bool opened = writer.open(path, "{\"format\":\"zinto-recording\"}", error);
        ::_exit(!opened && error == "cannot record into " + path + ": File too large" ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_FALSE(std::filesystem::exists(path));
}

// The moments the records are played, from the first one, in microseconds.
std::vector<double> playOffsets(Playback &playback, std::size_t reads, std::vector<Report> *got = nullptr)
{
    std::vector<double> offsets;
    RecordingReader::Record record;
    Clock::time_point first;
    while (offsets.size() < reads && playback.next(record, 100)) {
        const Clock::time_point now = Clock::now();
        if (offsets.empty())
            first = now;
        offsets.push_back(std::chrono::duration<double, std::micro>(now - first).count());
        if (got)
            got->push_back(record.bytes);
    }
    return offsets;
}

double medianError(const std::vector<double> &offsets, const std::vector<double> &expected)
{
    std::vector<double> errors;
    for (std::size_t i = 0; i < offsets.size() && i < expected.size(); ++i)
        errors.push_back(std::abs(offsets[i] - expected[i]));
    std::sort(errors.begin(), errors.end());
    return errors.empty() ? 1e9 : errors[errors.size() / 2];
}

// Timing on the real clock: the median is checked, as single reads may be
// late on a busy machine; the benchmark measures the spread on an idle one.
TEST_F(RecordingFiles, PlaysAtTheRecordedOffsetsAndLoopsAtThePace)
{
    // Reads 20 ms apart, starting 0.3 s into the recording: far enough apart
    // that a playback ignoring the times is off by far more than the bound.
    std::vector<Entry> written;
    for (int i = 0; i < 40; ++i)
        written.push_back({300000 + std::uint64_t(i) * 20000, valueReport({{1, 0, float(i)}, {0, 0, 0.0f}})});
    write(written);
    std::string error;
    struct Case
    {
        bool loop;
        double speed;
    };
    for (const Case c : {Case{false, 1.0}, Case{true, 1.0}, Case{true, 2.0}}) {
        std::unique_ptr<Playback> playback = makePlayback(path, c.loop, c.speed, error);
        ASSERT_TRUE(playback) << error;
        std::vector<std::string> ends;
        playback->onEnd = [&ends](const std::string &message, bool fault) {
            ends.push_back(message + (fault ? " (fault)" : ""));
        };
        ASSERT_TRUE(playback->start());
        std::vector<Report> got;
        // Two passes when looping (one without: reads then stop coming); the
        // first read of the second pass comes one mean interval (20 ms) after
        // the last of the first.
        const std::vector<double> offsets = playOffsets(*playback, 80, &got);
        std::vector<double> expected;
        for (std::size_t i = 0; i < (c.loop ? 80u : 40u); ++i)
            expected.push_back(double(i) * 20000 / c.speed);
        ASSERT_EQ(offsets.size(), expected.size()) << "loop " << c.loop;
        EXPECT_LT(medianError(offsets, expected), 50000) << "loop " << c.loop << " speed " << c.speed;
        for (std::size_t i = 0; i < got.size(); ++i)
            EXPECT_EQ(got[i], written[i % written.size()].bytes) << i;
        ASSERT_EQ(ends.size(), 1u);
        EXPECT_EQ(ends[0], "end of recording " + path + " after 1.080 s (40 reports, byte " + std::to_string(bytes().size()) + ")");
    }
}

// Playback on a clock of the test's own: each record comes at the moment
// the player's schedule gives it, whatever the machine's load.
class ScheduledPlayback : public Playback
{
public:
    using Playback::Playback;

    Clock::time_point current = Clock::time_point(std::chrono::hours(1));

protected:
    Clock::time_point now() const override { return current; }
    void sleepUntil(Clock::time_point when) override { current = std::max(current, when); }
};

// Boards reporting side by side, looped: the records of all boards come far
// closer than one board's, yet each board keeps its own period across the
// seam and the stream never pauses longer than the fastest board's period.
// Looped fast, a pass lasts a millisecond a report of its busiest board.
TEST_F(RecordingFiles, LoopsKeepEachBoardsPeriodAcrossTheSeam)
{
    struct Case
    {
        const char *name;
        std::vector<std::uint64_t> periods; // each board's, in microseconds
        double speed;
        double longestPause; // in the played stream, real microseconds
        double pass; // from a pass's first record to the next one's
        // Also a board that sends a burst of reports at the start and is
        // removed: it does not cross the seam, so its pace does not set it.
        bool burstRemoved = false;
    };
    const Case cases[] = {
        {"two boards at 1000 Hz", {1000, 1000}, 1.0, 500, 300000},
        {"eight boards at 1000 Hz", std::vector<std::uint64_t>(8, 1000), 1.0, 125, 300000},
        {"1000 Hz beside 100 Hz", {1000, 10000}, 1.0, 1000, 300000},
        {"eight boards at 1000 Hz, speed 100", std::vector<std::uint64_t>(8, 1000), 100.0, 297001.25, 300000},
        {"500 Hz beside a board removed after a burst", {2000}, 1.0, 2000, 300000, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // 300 ms from 5 ms into the recording; board b's reports start
        // b/N of the fastest period later, its opening with its first.
        const std::uint64_t start = 5000, length = 300000;
        const std::size_t n = c.periods.size();
        std::vector<BoardEntry> entries;
        for (std::size_t b = 0; b < n; ++b) {
            const std::uint64_t phase = start + b * 1000 / n;
            entries.push_back({phase, int(b), Kind::Opened, text("simulated")});
            for (std::uint64_t t = phase; t < start + length; t += c.periods[b])
                entries.push_back({t, int(b), Kind::Report, valueReport({{1, 0, float(t)}})});
        }
        if (c.burstRemoved) {
            entries.push_back({start + 100, int(n), Kind::Opened, text("/dev/hidraw9")});
            for (std::uint64_t t = start + 100; t < start + 103; ++t)
                entries.push_back({t, int(n), Kind::Report, valueReport({{1, 0, 0.0f}})});
            entries.push_back({start + 103, int(n), Kind::Removed, {}});
        }
        std::stable_sort(entries.begin(), entries.end(),
                         [](const BoardEntry &a, const BoardEntry &b) { return a.micros < b.micros; });
        writeBoards(entries);

        std::string error;
        auto reader = std::make_unique<RecordingReader>();
        ASSERT_TRUE(reader->open(path, error)) << error;
        ScheduledPlayback playback(std::move(reader), true, c.speed);
        ASSERT_TRUE(playback.start());
        struct Played
        {
            double at;
            BoardEntry entry;
        };
        std::vector<Played> played;
        RecordingReader::Record record;
        while (played.size() < 2 * entries.size() + 1 && playback.next(record, 1000000)) {
            const double at = std::chrono::duration<double, std::micro>(playback.current - Clock::time_point(std::chrono::hours(1))).count();
            played.push_back({at, {0, record.board, record.kind, record.bytes}});
        }
        ASSERT_EQ(played.size(), 2 * entries.size() + 1);

        // In the recorded order, pass after pass.
        double longestPause = 0;
        std::vector<double> lastOfBoard(n + 1, -1), acrossSeam(n + 1, -1);
        for (std::size_t i = 0; i < played.size(); ++i) {
            const BoardEntry &want = entries[i % entries.size()];
            const BoardEntry &got = played[i].entry;
            ASSERT_TRUE(got.board == want.board && got.kind == want.kind && got.bytes == want.bytes) << i;
            if (i > 0)
                longestPause = std::max(longestPause, played[i].at - played[i - 1].at);
            if (got.kind != Kind::Report)
                continue;
            const std::size_t b = std::size_t(got.board);
            if (i >= entries.size() && acrossSeam[b] < 0)
                acrossSeam[b] = played[i].at - lastOfBoard[b];
            lastOfBoard[b] = played[i].at;
        }
        EXPECT_NEAR(longestPause, c.longestPause, 1.0);
        EXPECT_NEAR(played[entries.size()].at - played[0].at, c.pass, 1.0);
        EXPECT_NEAR(played[2 * entries.size()].at - played[entries.size()].at, c.pass, 1.0);
        if (c.speed == 1.0) {
            for (std::size_t b = 0; b < n; ++b)
                EXPECT_NEAR(acrossSeam[b], double(c.periods[b]), 1.0) << "board " << b;
        }
    }
}

std::string csvOf(const std::string &path, const std::string &conditioning = {})
{
    std::shared_ptr<ConditioningConfig> config;
    if (!conditioning.empty()) {
        config = std::make_shared<ConditioningConfig>();
        std::string error;
        EXPECT_TRUE(readConditioning(conditioning, *config, error)) << error;
    }
    RecordingReader reader;
    std::string error;
    EXPECT_TRUE(reader.open(path, error)) << error;
    char *text = nullptr;
    std::size_t size = 0;
    std::FILE *out = ::open_memstream(&text, &size);
    CsvExport::write(reader, config, out);
    std::fclose(out);
    std::string result(text, size);
    std::free(text);
    return result;
}

TEST_F(RecordingFiles, ExportsTheBoardsNameWhenItAnnouncesOne)
{
    // The name arrives after the first sensor: its rows before are unnamed.
    write({{1000, infoReport(1, "Sound", "f")},
           {2000, valueReport({{1, 0, 1}, {0, 0, 0}})},
           {3000, boardNameReport("left")},
           {4000, valueReport({{1, 0, 2}, {0, 0, 0}})}});
    EXPECT_EQ(csvOf(path), "time,board,connector,value1\n"
                           "0.002000,,A0-Sound,1\n"
                           "0.004000,left,A0-Sound,2\n");
}

// Several boards export with the name each board's addresses carry: empty
// for the first without a name, a suffix for the others; a number given
// again after its board was removed is a new board, which does not inherit
// the name of the one before.
TEST_F(RecordingFiles, ExportsABoardColumnForSeveralBoards)
{
    const Report sound = infoReport(1, "Sound", "f");
    const auto value = [](float v) { return valueReport({{1, 0, v}, {0, 0, 0}}); };
    writeBoards({{1000, 0, Kind::Opened, text("/dev/hidraw3")},
                 {1000, 0, Kind::Report, sound},
                 {2000, 0, Kind::Report, value(1)},
                 {3000, 1, Kind::Opened, text("/dev/hidraw4")},
                 {3000, 1, Kind::Report, boardNameReport("right")},
                 {3000, 1, Kind::Report, sound},
                 {4000, 1, Kind::Report, value(2)},
                 {5000, 2, Kind::Report, sound},
                 {6000, 2, Kind::Report, value(3)},
                 {7000, 1, Kind::Removed, {}},
                 {8000, 1, Kind::Opened, text("/dev/hidraw5")},
                 {8000, 1, Kind::Report, sound},
                 {9000, 1, Kind::Report, value(4)},
                 {10000, 0, Kind::Report, value(5)}});
    EXPECT_EQ(csvOf(path), "time,board,connector,value1\n"
                           "0.002000,,A0-Sound,1\n"
                           "0.004000,right,A0-Sound,2\n"
                           "0.006000,board-2,A0-Sound,3\n"
                           "0.009000,board-3,A0-Sound,4\n"
                           "0.010000,,A0-Sound,5\n");
}

TEST_F(RecordingFiles, ExportsOneCsvRowPerValueSet)
{
    // A sound sensor on A0 and a three-channel module on I2C1 (sensor 12);
    // the I2C module's values span two reports.
    write({{1000, infoReport(1, "Sound", "f")},
           {1500, infoReport(12, "Accel", "xyz")},
           {10000, valueReport({{1, 0, 512}, {12, 0, -0.25f}, {12, 1, 0.5f}, {0, 0, 0}})},
           {10250, valueReport({{12, 2, 1.0f}, {1, 0, 1023}, {0, 0, 0}})},
           {2010001, valueReport({{1, 0, 0.1f}, {0, 0, 0}})}});
    EXPECT_EQ(csvOf(path), "time,connector,value1,value2,value3\n"
                           "0.010000,A0-Sound,512\n"
                           "0.010250,I2C-Accel,-0.25,0.5,1\n"
                           "0.010250,A0-Sound,1023\n"
                           "2.010001,A0-Sound,0.1\n");

    // Mapped from 0..1023 to 0..1 and inverted, as the bridge would send it.
    const std::string mapped = csvOf(path, R"({"connectors": {"A0": {"channels": {"0": {"in": [0, 1023], "out": [0, 1], "invert": true}}}}})");
    const auto inverted = [](float v) {
        char digits[32];
        return std::string(digits, std::to_chars(digits, digits + sizeof digits, 1.0f - v / 1023.0f).ptr);
    };
    EXPECT_EQ(mapped, "time,connector,value1,value2,value3\n"
                      "0.010000,A0-Sound," + inverted(512) + "\n"
                      "0.010250,I2C-Accel,-0.25,0.5,1\n"
                      "0.010250,A0-Sound,0\n"
                      "2.010001,A0-Sound," + inverted(0.1f) + "\n");
}

// The set-up a recording keeps names modules and labels as the window
// does, whatever case --simulate was given in.
TEST(RecordingHeader, KeepsTheSetUpItWasMadeWith)
{
    const std::string setup = simulatedSetup({{"a0", "sound sensor"}, {"I2C1", "3-axis digital accelerometer (1.5g)"}}, 200);
    const std::string header = recordingHeader("1.2.3", setup);
    const std::string line = describeRecording(header);
    EXPECT_EQ(line.rfind("recorded 20", 0), 0u) << line;
    EXPECT_NE(line.find("Z by ZintoOSC 1.2.3, A0=Sound Sensor, I2C1=3-Axis Digital Accelerometer (1.5g) at 200 Hz"),
              std::string::npos)
        << line;
    EXPECT_EQ(setupOfRecording(recordingHeader("1.2.3", {})), "");
    EXPECT_EQ(describeRecording("{}"), "recorded (time unknown) by (unknown)");

    std::string error;
    EXPECT_EQ(setupFromFile("/nonexistent/stage.zinto", error), "");
    EXPECT_EQ(error, "Cannot read /nonexistent/stage.zinto: No such file or directory.");
}

} // namespace
