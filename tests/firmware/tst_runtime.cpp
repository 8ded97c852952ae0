// The device runtime (Zinto.h, Zinto.cpp) on the host: report layout,
// batching, info bursts and sensor descriptions.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Zinto.h"
#include "arduino_host.h"
#include "fresh_board.h"
#include "report_decoding.h"
#include "table_cases.h"

namespace {

using Bytes = std::vector<uint8_t>;

class Runtime : public FreshBoard {
protected:
    // Ten records whose bytes all differ, so that leftovers can be told apart.
    static void writeBatch()
    {
        for (uint8_t i = 0; i < 10; i++) {
            Zinto.write(100 + i, 200 + i, 1000.5f + i);
        }
    }
};

TEST_F(Runtime, BeginRegistersTheVendorReportAndAnnouncesNothingYet)
{
    Zinto.begin();
    Zinto.configSensor(1, "Sound", "f");
    arduino_host::advanceMillis(2000);

    const Bytes descriptor{0x06, 0xC0, 0xFF, 0x0A, 0x00, 0x0C, 0xA1, 0x01, 0x85, 0x03, 0x75, 0x08,
                           0x15, 0x00, 0x26, 0xFF, 0x00, 0x95, 0x3D, 0x09, 0x01, 0x81, 0x02, 0xC0};
    EXPECT_EQ(arduino_host::hidBegins(), 1);
    EXPECT_EQ(arduino_host::descriptor(), descriptor);
    // Configured after begin() and no value written: no report at all.
    EXPECT_TRUE(arduino_host::reports().empty());
}

struct ValueCase {
    const char *name;
    uint8_t sensor;
    uint8_t valueID;
    float value;
    Bytes record;
};

class ValueRecordBytes : public Runtime, public ::testing::WithParamInterface<ValueCase> {};

TEST_P(ValueRecordBytes, AreSensorValueIdAndLittleEndianFloat)
{
    const ValueCase &c = GetParam();
    Zinto.write(c.sensor, c.valueID, c.value);
    for (int i = 0; i < 9; i++) {
        Zinto.write(0, 0, 0);
    }
    ASSERT_EQ(arduino_host::reports().size(), 1u);
    const Bytes bytes = arduino_host::reports()[0].bytes();
    EXPECT_EQ(Bytes(bytes.begin() + 2, bytes.begin() + 8), c.record);
}

INSTANTIATE_TEST_SUITE_P(
    Runtime, ValueRecordBytes,
    ::testing::Values(ValueCase{"v512", 1, 0, 512.0f, {0x01, 0x00, 0x00, 0x00, 0x00, 0x44}},
                      ValueCase{"one", 1, 0, 1.0f, {0x01, 0x00, 0x00, 0x00, 0x80, 0x3F}},
                      ValueCase{"negative", 16, 8, -2.5f, {0x10, 0x08, 0x00, 0x00, 0x20, 0xC0}},
                      ValueCase{"unchecked_ids", 255, 255, 0.0f, {0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00}}),
    caseName<ValueCase>);

TEST_F(Runtime, EveryTenthWriteSendsOneValueReportInCallOrder)
{
    std::vector<ValueRecord> written;
    for (uint8_t i = 0; i < 20; i++) {
        ValueRecord record{uint8_t(i % 16 + 1), uint8_t(i % 3), i * 1.5f};
        Zinto.write(record.sensor, record.valueID, record.value);
        written.push_back(record);
        EXPECT_EQ(arduino_host::reports().size(), (i + 1) / 10u) << "after write " << i + 1;
    }
    for (const arduino_host::Report &report : arduino_host::reports()) {
        EXPECT_EQ(report.id, 3);
        EXPECT_EQ(report.payload.size(), 61u);
        EXPECT_EQ(report.payload[0], 0);  // SEND_VALUES
    }
    EXPECT_EQ(valueRecords(), written);
}

struct FlushCase {
    const char *name;
    int pending;  // records written since the last report
};

class Flush : public Runtime, public ::testing::WithParamInterface<FlushCase> {};

// After a full report whose bytes all differ from the new ones: the flushed
// report carries the new records, then sensor ID 0 records of zeros in
// every unused slot, and nothing of the report before.
TEST_P(Flush, SendsWhatIsPendingPaddedWithSensorZero)
{
    const int n = GetParam().pending;
    writeBatch();
    for (int i = 0; i < n; i++) {
        Zinto.write(1 + i, i, 0.5f + i);
    }
    Zinto.flush();
    Zinto.flush();  // nothing left: sends nothing

    ASSERT_EQ(arduino_host::reports().size(), n > 0 ? 2u : 1u);
    if (n == 0) {
        return;
    }
    const Bytes last = arduino_host::reports()[1].bytes();
    Bytes expected(62, 0);
    expected[0] = 3;
    for (int i = 0; i < n; i++) {
        expected[2 + 6 * i] = 1 + i;
        expected[3 + 6 * i] = i;
        const float value = 0.5f + i;
        std::memcpy(&expected[4 + 6 * i], &value, 4);
    }
    EXPECT_EQ(last, expected);
}

INSTANTIATE_TEST_SUITE_P(Runtime, Flush,
                         ::testing::Values(FlushCase{"nothing_pending", 0}, FlushCase{"one_record", 1},
                                           FlushCase{"nine_records", 9}),
                         caseName<FlushCase>);

TEST_F(Runtime, InfoBurstFollowsAFlushedReportToo)
{
    Zinto.begin();
    Zinto.configSensor(1, "Sound", "f");
    arduino_host::advanceMillis(501);
    Zinto.write(1, 0, 7);
    Zinto.flush();
    ASSERT_EQ(arduino_host::reports().size(), 2u);
    EXPECT_EQ(valueRecords(), (std::vector<ValueRecord>{{1, 0, 7}}));
    EXPECT_EQ(infoRecords(), (std::vector<InfoRecord>{{1, "Sound", "f", 0}}));
}

struct PaceCase {
    const char *name;
    uint64_t clockAtBegin;              // microseconds since reset
    uint32_t period;                    // microseconds
    std::vector<unsigned long> work;    // each pass's own time, repeated
    std::vector<uint64_t> starts;       // of the first passes, from begin()
    uint64_t afterThousand;             // start of pass 1000, from begin()
};

const uint64_t wrap = uint64_t(1) << 32;  // micros() wraps here

class Pace : public Runtime, public ::testing::WithParamInterface<PaceCase> {};

// Passes start a period apart, measured start to start, however long they
// work: no drift over a thousand periods, none across the wrap of micros();
// a pass that overran is followed at once, and the next one a period later.
TEST_P(Pace, StartsPassesAPeriodApartWithoutDrift)
{
    const PaceCase &c = GetParam();
    arduino_host::advanceMicros(c.clockAtBegin);
    Zinto.begin();
    std::vector<uint64_t> starts;
    for (size_t pass = 0; pass <= 1000; pass++) {
        starts.push_back(arduino_host::now() - c.clockAtBegin);
        arduino_host::advanceMicros(c.work[pass % c.work.size()]);
        Zinto.pace(c.period);
    }
    EXPECT_EQ(std::vector<uint64_t>(starts.begin(), starts.begin() + c.starts.size()), c.starts);
    EXPECT_EQ(starts[1000], c.afterThousand);
}

INSTANTIATE_TEST_SUITE_P(
    Runtime, Pace,
    ::testing::Values(
        PaceCase{"100Hz", 0, 10000, {213}, {0, 10000, 20000}, 10000000},
        PaceCase{"1000Hz_uneven_work", 0, 1000, {999, 0, 500}, {0, 1000, 2000, 3000}, 1000000},
        PaceCase{"across_the_wrap", wrap - 25000, 10000, {3000}, {0, 10000, 20000, 30000}, 10000000},
        PaceCase{"overrun_no_catching_up", 0, 10000, {3000, 25000, 3000},
                 {0, 10000, 35000, 45000, 55000, 80000}, 14995000},
        PaceCase{"overrun_across_the_wrap", wrap - 5000, 10000, {12000}, {0, 12000, 24000}, 12000000}),
    caseName<PaceCase>);

struct InfoCase {
    const char *name;
    uint8_t sensor;
    std::string sensorName;
    std::string types;
};

class InfoReportLayout : public Runtime, public ::testing::WithParamInterface<InfoCase> {};

// After a value report: name and zero from byte 3, one gap byte, types and
// zero; the gap and everything behind the types keep the value report's bytes.
TEST_P(InfoReportLayout, KeepsTheGapByteAndTheTailOfTheValueReport)
{
    const InfoCase &c = GetParam();
    Zinto.begin();
    ASSERT_EQ(Zinto.configSensor(c.sensor, c.sensorName.c_str(), c.types.c_str()), 0);
    arduino_host::advanceMillis(501);
    writeBatch();

    ASSERT_EQ(arduino_host::reports().size(), 2u);
    const Bytes values = arduino_host::reports()[0].bytes();
    const Bytes info = arduino_host::reports()[1].bytes();
    const size_t n = c.sensorName.size(), t = c.types.size();
    ASSERT_EQ(info.size(), 62u);

    Bytes expected = values;
    expected[0] = 3;
    expected[1] = 1;  // SEND_INFO
    expected[2] = c.sensor;
    std::copy(c.sensorName.begin(), c.sensorName.end(), expected.begin() + 3);
    expected[3 + n] = 0;
    std::copy(c.types.begin(), c.types.end(), expected.begin() + 5 + n);
    expected[5 + n + t] = 0;
    EXPECT_EQ(info, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Runtime, InfoReportLayout,
    ::testing::Values(InfoCase{"sound", 1, "Sound", "f"},
                      InfoCase{"imu", 13, "IMU", "fffffffff"},
                      InfoCase{"one_letter_name", 16, "A", "fff"},
                      InfoCase{"longest", 0, std::string(20, 'N'), std::string(20, 'b')}),
    caseName<InfoCase>);

TEST_F(Runtime, SoundExampleBeginsAsDocumented)
{
    Zinto.begin();
    Zinto.configSensor(1, "Sound", "f");
    arduino_host::advanceMillis(600);
    writeBatch();
    ASSERT_EQ(arduino_host::reports().size(), 2u);
    const Bytes values = arduino_host::reports()[0].bytes();
    const Bytes info = arduino_host::reports()[1].bytes();
    const Bytes begin{0x03, 0x01, 0x01, 0x53, 0x6F, 0x75, 0x6E, 0x64, 0x00, values[9], 0x66, 0x00};
    EXPECT_EQ(Bytes(info.begin(), info.begin() + 12), begin);
}

struct BurstCase {
    const char *name;
    unsigned long elapsed;  // since the previous burst
    bool burst;
};

class InfoBurst : public Runtime, public ::testing::WithParamInterface<BurstCase> {};

TEST_P(InfoBurst, FollowsAValueReportOnlyWhenMoreThan500msPassed)
{
    const BurstCase &c = GetParam();
    Zinto.begin();
    Zinto.configSensor(2, "Light", "f");
    Zinto.configSensor(5, "Button", "b");

    // First burst measured from begin(), the second from the first.
    for (int round = 1; round <= 2; round++) {
        SCOPED_TRACE(round);
        arduino_host::clearReports();
        arduino_host::advanceMillis(c.elapsed);
        writeBatch();
        std::vector<InfoRecord> expected;
        if (c.burst) {
            expected = {{2, "Light", "f", 0}, {5, "Button", "b", 0}};
        }
        EXPECT_EQ(infoRecords(), expected);
        EXPECT_EQ(arduino_host::reports().size(), 1 + expected.size());
        if (!c.burst) {
            return;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Runtime, InfoBurst,
                         ::testing::Values(BurstCase{"none_at_once", 0, false},
                                           BurstCase{"none_at_exactly_500ms", 500, false},
                                           BurstCase{"burst_at_501ms", 501, true},
                                           BurstCase{"burst_after_a_minute", 60000, true}),
                         caseName<BurstCase>);

TEST_F(Runtime, BurstWaitsForTheNextFullBatch)
{
    Zinto.begin();
    Zinto.configSensor(1, "Sound", "f");
    arduino_host::advanceMillis(2000);
    for (int i = 0; i < 9; i++) {
        Zinto.write(1, 0, i);
    }
    EXPECT_TRUE(arduino_host::reports().empty());
    Zinto.write(1, 0, 9);
    EXPECT_EQ(infoRecords().size(), 1u);

    // The records of the next batch overwrite all the info's bytes.
    writeBatch();
    const Bytes last = arduino_host::reports().back().bytes();
    EXPECT_EQ(last[1], 0);
    EXPECT_EQ(valueRecords().back(), (ValueRecord{109, 209, 1009.5f}));
}

struct ConfigCase {
    const char *name;
    uint8_t sensor;
    const char *sensorName;
    const char *types;
    int result;
    bool announced;  // with the new description
};

const char *const name20 = "ABCDEFGHIJKLMNOPQRST";
const char *const name21 = "ABCDEFGHIJKLMNOPQRSTU";
const char *const types20 = "ffffffffffffffffffff";
const char *const types21 = "fffffffffffffffffffff";

class ConfigSensor : public Runtime, public ::testing::WithParamInterface<ConfigCase> {};

// Each case replaces an earlier description of the same sensor (of 16 for
// IDs above); a refused one leaves it as it was.
TEST_P(ConfigSensor, AcceptsOrRefusesWithoutSideEffects)
{
    const ConfigCase &c = GetParam();
    const uint8_t slot = c.sensor > 16 ? 16 : c.sensor;
    ASSERT_EQ(Zinto.configSensor(slot, "Old", "i"), 0);

    EXPECT_EQ(Zinto.configSensor(c.sensor, c.sensorName, c.types), c.result);
    Zinto.begin();

    std::vector<InfoRecord> expected;
    if (c.result != 0) {
        expected = {{slot, "Old", "i", 0}};
    } else if (c.announced) {
        expected = {{c.sensor, c.sensorName, c.types, 0}};
    }
    EXPECT_EQ(infoRecords(), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Runtime, ConfigSensor,
    ::testing::Values(ConfigCase{"sensor_0", 0, "Zero", "f", 0, true},
                      ConfigCase{"sensor_16", 16, "UART", "fff", 0, true},
                      ConfigCase{"sensor_17", 17, "Seventeen", "f", -1, false},
                      ConfigCase{"sensor_255", 255, "Big", "f", -1, false},
                      ConfigCase{"name_20_characters", 3, name20, "f", 0, true},
                      ConfigCase{"name_21_characters", 3, name21, "f", -1, false},
                      ConfigCase{"types_20_letters", 3, "Long", types20, 0, true},
                      ConfigCase{"types_21_letters", 3, "Long", types21, -1, false},
                      ConfigCase{"null_name", 3, nullptr, "f", -1, false},
                      ConfigCase{"null_types", 3, "Null", nullptr, -1, false},
                      ConfigCase{"empty_types_never_announced", 3, "Silent", "", 0, false},
                      ConfigCase{"empty_name_never_announced", 3, "", "f", 0, false}),
    caseName<ConfigCase>);

// The data byte of the descriptor's short items with this tag (prefix byte
// without its size bits), in order.
std::vector<int> itemData(const Bytes &descriptor, uint8_t tag)
{
    std::vector<int> found;
    for (size_t i = 0; i < descriptor.size();) {
        const uint8_t prefix = descriptor[i];
        const size_t size = (prefix & 3) == 3 ? 4 : prefix & 3;
        if ((prefix & 0xFC) == tag && size == 1 && i + 1 < descriptor.size()) {
            found.push_back(descriptor[i + 1]);
        }
        i += 1 + size;
    }
    return found;
}

// The runtime and the board library build and read the report from one
// header. What the runtime makes of it must be what the library reads: the
// report it declares to the host, the reports it sends, a full batch for the
// last connector and the longest description it takes, announced after the
// interval.
TEST_F(Runtime, SendsTheReportTheBoardLibraryReads)
{
    const uint8_t lastConnector = hidreport::sensorSlots - 1;
    const std::string name(hidreport::textLimit, 'N');
    const std::string types(hidreport::textLimit, 'f');
    Zinto.begin();
    ASSERT_EQ(Zinto.configSensor(lastConnector, name.c_str(), types.c_str()), 0);
    EXPECT_EQ(itemData(arduino_host::descriptor(), 0x84), std::vector<int>{hidreport::reportID});
    EXPECT_EQ(itemData(arduino_host::descriptor(), 0x94), std::vector<int>{hidreport::payloadLength});

    arduino_host::advanceMillis(hidreport::infoIntervalMs + 1);
    for (int i = 0; i < hidreport::recordsPerReport; i++) {
        Zinto.write(lastConnector, i, 0.25f * i);
    }
    ASSERT_EQ(arduino_host::reports().size(), 2u);
    std::vector<HidReport> decoded;
    for (const arduino_host::Report &report : arduino_host::reports()) {
        EXPECT_EQ(report.id, hidreport::reportID);
        const Bytes bytes = report.bytes();
        ASSERT_EQ(bytes.size(), size_t(hidreport::reportLength));
        decoded.push_back(decodeReport(bytes.data(), int(bytes.size())));
    }
    ASSERT_EQ(decoded[0].kind, HidReport::Kind::Values);
    ASSERT_EQ(decoded[0].recordCount, hidreport::recordsPerReport);
    for (int i = 0; i < hidreport::recordsPerReport; i++) {
        EXPECT_EQ(decoded[0].records[i], (ValueRecord{lastConnector, i, 0.25f * i}));
    }
    ASSERT_EQ(decoded[1].kind, HidReport::Kind::Info);
    EXPECT_EQ(decoded[1].sensor, lastConnector);
    EXPECT_EQ(decoded[1].name, name);
    EXPECT_EQ(decoded[1].types, types);
}

TEST_F(Runtime, BurstAnnouncesSensorsInAscendingOrder)
{
    Zinto.configSensor(16, "GPS", "fff");
    Zinto.configSensor(0, "Zero", "i");
    Zinto.configSensor(5, "Button", "b");
    Zinto.begin();
    const std::vector<InfoRecord> expected{
        {0, "Zero", "i", 0}, {5, "Button", "b", 0}, {16, "GPS", "fff", 0}};
    EXPECT_EQ(infoRecords(), expected);
}

}  // namespace
