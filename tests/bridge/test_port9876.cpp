#include "boardevents.h"
#include "localbridge.h"
#include "udpreceiver.h"

#include <lo/lo.h>

#include <gtest/gtest.h>

namespace {

// The bridge as the program makes it sends to 127.0.0.1:9876, one
// datagram per message that is exactly the encoded message.
TEST(Port9876, DatagramIsTheEncodedMessageByteForByte)
{
    UdpReceiver receiver(9876);
    ASSERT_TRUE(receiver.isBound()) << "port 9876 is in use";
    LocalBridge local;
    ZintoOSC &bridge = local.bridge;
    bridge.handle(boardevents::read(0, infoReport(1, "Sound", "f")));
    bridge.handle(boardevents::value(0, 1, 0, 512.0f));
    // What a pass of the reader gathered leaves at its end.
    bridge.tick(ZintoOSC::Clock::now());

    const auto datagram = receiver.receive();
    ASSERT_TRUE(datagram.has_value());
    const std::string expected("/zinto/A0-Sound\0,f\0\0\x44\0\0\0", 24);
    EXPECT_EQ(std::string(datagram->begin(), datagram->end()), expected);
}

struct Received
{
    std::string path;
    std::string types;
    std::vector<float> floats;
};

int collect(const char *path, const char *types, lo_arg **argv, int argc, lo_message, void *data)
{
    auto *received = static_cast<std::vector<Received> *>(data);
    Received r{path, types, {}};
    for (int i = 0; i < argc; ++i)
        r.floats.push_back(types[i] == LO_FLOAT ? floatArgument(argv[i]) : -1.0f);
    received->push_back(r);
    return 0;
}

// A receiver built on liblo's server, like the music software's, gets the
// nine channels of an inertial unit as nine floats.
TEST(Port9876, LibloServerReceivesNineFloats)
{
    std::vector<Received> received;
    lo_server server = lo_server_new_with_proto("9876", LO_UDP, nullptr);
    ASSERT_NE(server, nullptr) << "port 9876 is in use";
    lo_server_add_method(server, nullptr, nullptr, collect, &received);

    LocalBridge local;
    ZintoOSC &bridge = local.bridge;
    bridge.handle(boardevents::read(0, infoReport(13, "IMU", "fffffffff")));
    for (int channel = 0; channel < 9; ++channel)
        bridge.handle(boardevents::value(0, 13, channel, float(channel) + 0.5f));
    bridge.tick(ZintoOSC::Clock::now());

    for (int wait = 0; wait < 20 && received.empty(); ++wait)
        lo_server_recv_noblock(server, 100);
    lo_server_free(server);

    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].path, "/zinto/I2C-IMU");
    EXPECT_EQ(received[0].types, "fffffffff");
    EXPECT_EQ(received[0].floats, (std::vector<float>{0.5f, 1.5f, 2.5f, 3.5f, 4.5f, 5.5f, 6.5f, 7.5f, 8.5f}));
}

} // namespace
