/*
 * Feeds info reports and value records of board 0 to a bridge and compares the OSC messages that
 * reach a local UDP socket. A table test replays each case in order, then sends an end marker and
 * collects what arrived before it. A separate test sends to a port nobody listens on, then opens a
 * receiver there and expects delivery to resume.
 */
#include "boardevents.h"
#include "localbridge.h"
#include "udpreceiver.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

// One report of board 0: an info report or a value record.
struct Event
{
    bool info;
    int sensor;
    std::string name;  // info
    std::string types; // info
    int valueID;       // value
    float value;       // value
};

Event info(int sensor, const std::string &name, const std::string &types)
{
    return {true, sensor, name, types, 0, 0.0f};
}

Event value(int sensor, int valueID, float v)
{
    return {false, sensor, {}, {}, valueID, v};
}

// The name becomes the suffix of the generated test name, so it has to be unique and made of
// letters, digits and underscores.
struct TableCase
{
    const char *name;
    std::vector<Event> events;
    std::vector<OscMessage> expected;
};

void PrintTo(const TableCase &c, std::ostream *os)
{
    *os << c.name;
}

// A message goes out when the last channel is written, with 0 for channels not yet written. In
// order_2_0_1_2, "fff" makes ID 2 the last: value 5 sends {0, 0, 5} at once, IDs 0 and 1 only
// store 1 and 2, and value 6 then sends {1, 2, 6}.
const TableCase tableCases[] = {
    {"three_channels_sent_once_at_last_id",
     {info(1, "Accel", "fff"), value(1, 0, 1), value(1, 1, 2), value(1, 2, 3)},
     {{"/zinto/A0-Accel", {1, 2, 3}}}},
    {"order_2_0_1_2",
     {info(1, "Accel", "fff"), value(1, 2, 5), value(1, 0, 1), value(1, 1, 2), value(1, 2, 6)},
     {{"/zinto/A0-Accel", {0, 0, 5}}, {"/zinto/A0-Accel", {1, 2, 6}}}},
    {"value_id_beyond_count_dropped", {info(1, "Accel", "fff"), value(1, 3, 9), value(1, 255, 9)}, {}},
    {"values_before_first_info_dropped",
     {value(2, 0, 1), info(2, "Sound", "f"), value(2, 0, 2)},
     {{"/zinto/A1-Sound", {2}}}},
    {"one_channel_sends_every_value",
     {info(4, "Light", "f"), value(4, 0, 1), value(4, 0, 2)},
     {{"/zinto/A3-Light", {1}}, {"/zinto/A3-Light", {2}}}},
    {"same_count_new_name_keeps_values",
     {info(1, "Accel", "fff"), value(1, 0, 1), value(1, 1, 2), info(1, "Tilt", "bbb"), value(1, 2, 3)},
     {{"/zinto/A0-Tilt", {1, 2, 3}}}},
    {"new_count_resets_values",
     {info(1, "Joy", "ff"), value(1, 0, 7), info(1, "Joy", "fff"), value(1, 2, 3)},
     {{"/zinto/A0-Joy", {0, 0, 3}}}},
    {"empty_types_drops_every_value", {info(3, "Light", "f"), info(3, "Light", ""), value(3, 0, 1)}, {}},
    {"sensor_16_gps", {info(16, "GPS", "fff"), value(16, 0, 1), value(16, 1, 2), value(16, 2, 3)},
     {{"/zinto/UART-GPS", {1, 2, 3}}}},
    {"sensor_13_imu",
     {info(13, "IMU", "fffffffff"), value(13, 8, 9)},
     {{"/zinto/I2C-IMU", {0, 0, 0, 0, 0, 0, 0, 0, 9}}}},
    {"digital_connectors_d2_and_d8",
     {info(5, "Button", "b"), info(11, "Tilt", "b"), value(5, 0, 1), value(11, 0, 0)},
     {{"/zinto/D2-Button", {1}}, {"/zinto/D8-Tilt", {0}}}},
    {"name_made_osc_safe",
     {info(7, "US Ranger", "f"), value(7, 0, 120)},
     {{"/zinto/D4-US_Ranger", {120}}}},
    {"sensors_kept_apart",
     {info(12, "Accel", "ff"), info(15, "Gyro", "f"), value(12, 0, 1), value(15, 0, 2), value(12, 1, 3)},
     {{"/zinto/I2C-Gyro", {2}}, {"/zinto/I2C-Accel", {1, 3}}}},
};

class SensorTable : public testing::TestWithParam<TableCase>
{
};

TEST_P(SensorTable, SendsOneMessagePerLastChannel)
{
    const TableCase &c = GetParam();
    UdpReceiver receiver;
    ASSERT_TRUE(receiver.isBound());
    // The receiver comes first because the bridge is aimed at the port it was bound to.
    LocalBridge local(receiver.port());
    ZintoOSC &bridge = local.bridge;

    for (const Event &e : c.events) {
        if (e.info)
            bridge.handle(boardevents::read(0, infoReport(std::uint8_t(e.sensor), e.name, e.types)));
        else
            bridge.handle(boardevents::value(0, e.sensor, e.valueID, e.value));
    }
    // The marker ends the wait, so a case that expects no messages can still tell silence from
    // slow delivery.
    local.sendEnd();

    const auto messages = receiver.receiveUntil(endMarker);
    ASSERT_TRUE(messages.has_value());
    // Compares the whole list, so an extra, missing or reordered message fails the case.
    EXPECT_EQ(*messages, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, SensorTable, testing::ValuesIn(tableCases),
                         [](const testing::TestParamInfo<TableCase> &info) { return std::string(info.param.name); });

TEST(SensorTableSending, KeepsSendingWithoutReceiverSilently)
{
    const int port = unusedUdpPort();
    LocalBridge local(port);
    ZintoOSC &bridge = local.bridge;
    // Sent once only: the message expected at the end still relies on this name and type.
    bridge.handle(boardevents::read(0, infoReport(1, "Sound", "f")));

    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    for (int i = 0; i < 200; ++i) {
        bridge.handle(boardevents::value(0, 1, 0, float(i)));
        bridge.tick(ZintoOSC::Clock::now());
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

    // A receiver that starts later gets the following messages.
    UdpReceiver receiver(port);
    // Binding the same port again works only while no other socket has taken it in the meantime.
    ASSERT_TRUE(receiver.isBound());
    bridge.handle(boardevents::value(0, 1, 0, 512));
    local.sendEnd();
    const auto messages = receiver.receiveUntil(endMarker);
    ASSERT_TRUE(messages.has_value());
    // Only 512 is expected: the values 0 to 199 sent earlier are lost, not queued for a late
    // receiver.
    EXPECT_EQ(*messages, (std::vector<OscMessage>{{"/zinto/A0-Sound", {512}}}));
}

} // namespace
