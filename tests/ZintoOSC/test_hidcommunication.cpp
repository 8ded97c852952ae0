/*
 * Runs the reader loop against a script of opens and reads, and checks both ends: the device's log
 * of what the loop did, and the OSC messages that arrive over UDP. Each script is played to its
 * end, where the device stops the loop. The bridge then sends a marker message, and the messages
 * received ahead of it are compared with the expected list, order included.
 */
#include "hidcommunication.h"
#include "scripteddevice.h"
#include "udpreceiver.h"
#include "zintoosc.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using Step = ScriptedDevice::Step;
using namespace std::chrono_literals;

const std::string endMarker = "/zinto/UART-end";

// Drives the real reader loop over a scripted device into a bridge that
// sends to a local receiver.
struct LoopRun
{
    // The reader takes ownership of the device, and the raw pointer kept here lets the tests read
    // its log afterwards. Without the onEnd hook nothing would stop the loop, and run() would not
    // return.
    explicit LoopRun(std::vector<Step> script)
    {
        auto scripted = std::make_unique<ScriptedDevice>(std::move(script));
        device = scripted.get();
        reader = std::make_unique<HIDCommunication>(&bridge, std::move(scripted));
        device->onEnd = [this] { reader->stop(); };
    }

    std::optional<std::vector<OscMessage>> run()
    {
        reader->run();
        // Connector 16 named "end" gives the address in endMarker. It is sent once the loop has
        // returned, so it follows everything the script caused.
        bridge.sendOSCFloat(16, "end", {});
        return receiver.receiveUntil(endMarker);
    }

    long opensSucceeded() const { return std::count(device->log.begin(), device->log.end(), "open ok"); }

    // The order matters: the bridge needs the receiver's port when it is built, and the reader,
    // declared last, is destroyed before the bridge it points to.
    UdpReceiver receiver;
    ZintoOSC bridge{receiver.port()};
    ScriptedDevice *device = nullptr;
    std::unique_ptr<HIDCommunication> reader;
};

// Sensor 1's value in record 0; the other nine records belong to sensor 2,
// which is never announced, so each report yields one message.
Report sensor1Value(float v)
{
    return valueReport({{1, 0, v}, {2, 0, 99}});
}

TEST(ReaderLoop, UnplugAndReplugResumesWithTheNamesAnnouncedBefore)
{
    Report kind2 = sensor1Value(3);
    // A kind that is neither values (0) nor info (1). Like the empty and the 61-byte read, it must
    // yield no message and leave the device open; only the failed read leads to a close.
    kind2[1] = 2;
    LoopRun loop({
        Step::openFails(),
        Step::openSucceeds(),
        Step::read(infoReport(1, "Sound", "f")),
        Step::read(sensor1Value(1)),
        Step::emptyRead(),
        Step::read(Report(61, 3)),
        Step::read(kind2),
        Step::failedRead(), // unplugged
        Step::openFails(),
        Step::openFails(),
        Step::openSucceeds(),
        Step::read(sensor1Value(2)),
    });

    const auto messages = loop.run();

    EXPECT_EQ(loop.device->log, (std::vector<std::string>{"open failed", "open ok", "read 62", "read 62", "read 0",
                                                          "read 61", "read 62", "read -1", "close", "open failed",
                                                          "open failed", "open ok", "read 62"}));
    // The bridge's reconnect hook runs once per successful open: once more after the replug.
    EXPECT_EQ(loop.opensSucceeded(), 2);
    ASSERT_TRUE(messages.has_value());
    EXPECT_EQ(*messages, (std::vector<OscMessage>{{"/zinto/A0-Sound", {1}}, {"/zinto/A0-Sound", {2}}}));
    // Reads wait for a report rather than polling.
    EXPECT_GT(loop.device->shortestTimeoutMs, 0);
}

TEST(ReaderLoop, ValueReportHandsOverAllRecordsInOrder)
{
    // Sensor 2's 7 is expected first, since sensor 1 sends only once its last channel, 2, arrives.
    // The later 4 on that channel sends again with the 1 and 2 kept from before. Sensors 0 and 17
    // yield nothing, and the final 8 fills places 7 to 9, hence three messages.
    LoopRun loop({
        Step::openSucceeds(),
        Step::read(infoReport(1, "Accel", "fff")),
        Step::read(infoReport(2, "Sound", "f")),
        Step::read(valueReport(
            {{1, 0, 1}, {1, 1, 2}, {2, 0, 7}, {1, 2, 3}, {0, 0, 5}, {17, 0, 5}, {1, 2, 4}, {2, 0, 8}})),
    });

    const auto messages = loop.run();

    ASSERT_TRUE(messages.has_value());
    EXPECT_EQ(*messages, (std::vector<OscMessage>{{"/zinto/A1-Sound", {7}},
                                                  {"/zinto/A0-Accel", {1, 2, 3}},
                                                  {"/zinto/A0-Accel", {1, 2, 4}},
                                                  {"/zinto/A1-Sound", {8}},
                                                  {"/zinto/A1-Sound", {8}},
                                                  {"/zinto/A1-Sound", {8}}}));
}

TEST(ReaderLoop, NoBoardRetriesEvery100msSilently)
{
    LoopRun loop({Step::openFails(), Step::openFails(), Step::openFails()});

    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const auto messages = loop.run();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

    EXPECT_EQ(loop.device->log, (std::vector<std::string>{"open failed", "open failed", "open failed"}));
    // Only a lower bound is checked, because a busy machine can stretch the wait but not shorten
    // it.
    const auto &times = loop.device->openTimes;
    for (std::size_t i = 1; i < times.size(); ++i)
        EXPECT_GE(times[i] - times[i - 1], 100ms) << "between open " << i << " and " << i + 1;
    ASSERT_TRUE(messages.has_value());
    EXPECT_TRUE(messages->empty());
}

} // namespace
