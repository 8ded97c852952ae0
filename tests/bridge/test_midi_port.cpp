// The MIDI sink through RtMidi to a real peer: a JACK server with the dummy
// driver that the test starts itself, and a JACK MIDI client of the test that
// records what arrives on the bridge's "ZINTO" port. ALSA's sequencer is
// tested only where the machine has one.
#include "bridgerun.h"
#include "conditionjson.h"
#include "conditioning.h"
#include "midirtmidi.h"
#include "midisink.h"

#include <RtMidi.h>
#include <jack/jack.h>
#include <jack/midiport.h>
#include <jack/ringbuffer.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

extern char **environ;

namespace {

using Clock = std::chrono::steady_clock;
using Bytes = std::vector<unsigned char>;

// A knob on A0 to controller 7, the accelerometer's X axis on 14-bit
// controller 1 (and 33) on channel 2, a button on D2 to note 36 on channel 10.
const char *const configuration = R"({"connectors": {
  "A0-Rotary": {"channels": {"0": {"out": [0, 1], "midi": {"channel": 1, "controller": 7}}}},
  "I2C-Accelerometer": {"channels": {"0": {"midi": {"channel": 2, "controller": 1, "bits": 14}}}},
  "D2": {"module": "Button", "channels": {"0": {"midi": {"channel": 10, "note": 36, "velocity": 100}}}}
}})";

const std::vector<Bytes> expectedBytes{
    {0xB0, 7, 0},                    // knob 0
    {0xB1, 1, 64}, {0xB1, 33, 0},    // accelerometer 0 g: the middle of ±1.5 g, 8192
    {0x99, 36, 100},                 // button pressed
    {0xB0, 7, 127},                  // knob 1023
    {0xB1, 1, 127}, {0xB1, 33, 127}, // 1.5 g: 16383
    {0x89, 36, 0},                   // button released
    {0xB1, 1, 0}, {0xB1, 33, 0},     // -2 g, clamped
};

// Feeds a scripted stream through the conditioning stage and the MIDI sink.
void playStream(MidiOutput &output)
{
    ConditioningConfig config;
    std::string error;
    ASSERT_TRUE(readConditioning(configuration, config, error)) << error;
    Conditioning stage;
    stage.setConfig(std::make_shared<ConditioningConfig>(config));
    MidiSink sink(output, stage);
    struct Message
    {
        int sensor;
        const char *name;
        std::vector<float> raw;
    };
    const Message stream[] = {
        {1, "Rotary", {0}},           {12, "Accelerometer", {0, 0.1f, 1}}, {5, "Button", {1}},
        {1, "Rotary", {0}},           {1, "Rotary", {1023}},               {12, "Accelerometer", {1.5f, 0, 0}},
        {5, "Button", {1}},           {5, "Button", {0}},                  {12, "Accelerometer", {-2, 0, 0}},
    };
    auto now = Clock::now();
    for (const Message &m : stream) {
        now += std::chrono::milliseconds(10);
        if (const std::vector<float> *values = stage.condition(m.sensor, m.name, m.raw, now))
            sink.send(m.sensor, stage.midiRoutes(m.sensor), *values);
    }
}

// Runs jackd with the dummy driver under a server name of its own, so that
// parallel runs and a user's own server are left alone. A long client
// time-out keeps a busy machine from dropping the test's clients.
class JackServer
{
public:
    JackServer()
        : name("zinto-test-" + std::to_string(::getpid())), log(testing::TempDir() + name + ".log")
    {
        ::setenv("JACK_DEFAULT_SERVER", name.c_str(), 1);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        std::vector<std::string> args{JACKD_PATH, "--no-realtime", "-n", name, "-t", "10000", "-d", "dummy", "-r", "48000", "-p", "256"};
        std::vector<char *> argv;
        for (std::string &a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawn(&pid, JACKD_PATH, &actions, nullptr, argv.data(), environ) != 0)
            pid = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~JackServer()
    {
        if (pid > 0) {
            ::kill(pid, SIGTERM);
            ::waitpid(pid, nullptr, 0);
        }
        ::unsetenv("JACK_DEFAULT_SERVER");
        // The server's output is only of use when a test failed.
        if (!testing::Test::HasFailure())
            std::remove(log.c_str());
    }

    std::string output() const
    {
        std::ifstream in(log);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    const std::string name;
    const std::string log;
    pid_t pid = -1;
};

// A JACK client with one MIDI input that keeps every event's bytes.
class JackRecorder
{
public:
    JackRecorder() = default;
    ~JackRecorder()
    {
        if (client)
            jack_client_close(client);
        if (ring)
            jack_ringbuffer_free(ring);
    }

    // Retries while the server starts; libjack's complaints about the
    // server not running yet are silenced (the server's log tells why).
    bool open(std::chrono::seconds patience)
    {
        jack_set_error_function([](const char *) {});
        const auto end = Clock::now() + patience;
        while (!client && Clock::now() < end) {
            client = jack_client_open("recorder", JackNoStartServer, nullptr);
            if (!client)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        if (!client)
            return false;
        ring = jack_ringbuffer_create(1 << 16);
        input = jack_port_register(client, "in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
        return input && jack_set_process_callback(client, process, this) == 0 && jack_activate(client) == 0;
    }

    int connectFrom(const std::string &port) { return jack_connect(client, port.c_str(), jack_port_name(input)); }

    // Waits until count events have arrived (or patience runs out).
    std::vector<Bytes> events(std::size_t count, std::chrono::seconds patience)
    {
        const auto end = Clock::now() + patience;
        while (received.size() < count && Clock::now() < end) {
            unsigned char size = 0;
            if (jack_ringbuffer_read_space(ring) > 0 && jack_ringbuffer_peek(ring, reinterpret_cast<char *>(&size), 1) == 1
                && jack_ringbuffer_read_space(ring) >= 1u + size) {
                Bytes event(1u + size);
                jack_ringbuffer_read(ring, reinterpret_cast<char *>(event.data()), event.size());
                received.emplace_back(event.begin() + 1, event.end());
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        }
        return received;
    }

private:
    static int process(jack_nframes_t frames, void *self)
    {
        auto *recorder = static_cast<JackRecorder *>(self);
        void *buffer = jack_port_get_buffer(recorder->input, frames);
        const jack_nframes_t count = jack_midi_get_event_count(buffer);
        for (jack_nframes_t i = 0; i < count; ++i) {
            jack_midi_event_t event;
            if (jack_midi_event_get(&event, buffer, i) != 0 || event.size > 255)
                continue;
            const unsigned char size = static_cast<unsigned char>(event.size);
            if (jack_ringbuffer_write_space(recorder->ring) < 1u + size)
                continue;
            jack_ringbuffer_write(recorder->ring, reinterpret_cast<const char *>(&size), 1);
            jack_ringbuffer_write(recorder->ring, reinterpret_cast<const char *>(event.buffer), size);
        }
        return 0;
    }

    jack_client_t *client = nullptr;
    jack_port_t *input = nullptr;
    jack_ringbuffer_t *ring = nullptr;
    std::vector<Bytes> received;
};

TEST(MidiPort, JackPeerReceivesControllersAndNotes)
{
    JackServer server;
    ASSERT_GT(server.pid, 0) << "cannot start " << JACKD_PATH;
    JackRecorder recorder;
    ASSERT_TRUE(recorder.open(std::chrono::seconds(10))) << "jackd did not come up:\n" << server.output();

    RtMidiOutput port(RtMidiOutput::Service::Jack);
    std::string error;
    ASSERT_TRUE(port.open(error)) << error;
    ASSERT_EQ(recorder.connectFrom("ZINTO:ZINTO"), 0) << "no port ZINTO:ZINTO";

    playStream(port);
    EXPECT_EQ(recorder.events(expectedBytes.size(), std::chrono::seconds(5)), expectedBytes);
}

TEST(MidiPort, UnavailableServiceIsReportedNotThrown)
{
    // No server runs under this name.
    ::setenv("JACK_DEFAULT_SERVER", "zinto-test-none", 1);
    RtMidiOutput port(RtMidiOutput::Service::Jack);
    std::string error;
    EXPECT_FALSE(port.open(error));
    EXPECT_EQ(error, "no JACK server");
    port.send({0xB0, 7, 0}); // dropped, without a crash
    ::unsetenv("JACK_DEFAULT_SERVER");
}

// Status lines of the bridge until a "midi" event with the given availability.
std::string midiLine(BridgeRun &bridge, bool available, std::chrono::seconds patience)
{
    const std::string wanted = available ? "\"available\":true" : "\"available\":false";
    const auto end = Clock::now() + patience;
    while (Clock::now() < end) {
        const auto line = bridge.readLine(200);
        if (line && line->find("\"event\":\"midi\"") != std::string::npos && line->find(wanted) != std::string::npos)
            return *line;
    }
    return "(none)";
}

// The JACK server ends under a running bridge and starts again: the bridge
// says so both times, and its port "ZINTO" is there again.
TEST(MidiPort, ABridgeGetsItsPortBackWhenJackReturns)
{
    auto server = std::make_unique<JackServer>();
    ASSERT_GT(server->pid, 0) << "cannot start " << JACKD_PATH;
    {
        JackRecorder up;
        ASSERT_TRUE(up.open(std::chrono::seconds(10))) << "jackd did not come up:\n" << server->output();
    }
    BridgeRun bridge(ZINTOOSC_FAKEBOARD, {"--status", "--midi", "--to", "127.0.0.1:9"},
                         {{"XDG_RUNTIME_DIR", testing::TempDir()}});
    ASSERT_NE(midiLine(bridge, true, std::chrono::seconds(5)), "(none)") << bridge.errorOutput();

    server.reset();
    EXPECT_EQ(midiLine(bridge, false, std::chrono::seconds(5)),
              R"({"available":false,"event":"midi","message":"MIDI lost: the JACK server ended; trying again every 3 s"})");

    server = std::make_unique<JackServer>();
    JackRecorder recorder;
    ASSERT_TRUE(recorder.open(std::chrono::seconds(10))) << "jackd did not come up:\n" << server->output();
    ASSERT_NE(midiLine(bridge, true, std::chrono::seconds(8)), "(none)") << bridge.errorOutput();
    EXPECT_EQ(recorder.connectFrom("ZINTO:ZINTO"), 0) << "no port ZINTO:ZINTO";
    const std::string errors = bridge.errorOutput();
    EXPECT_NE(errors.find("ZintoOSC: MIDI lost: the JACK server ended"), std::string::npos) << errors;
    EXPECT_NE(errors.find("ZintoOSC: MIDI port \"ZINTO\" open"), std::string::npos) << errors;
    EXPECT_FALSE(bridge.exitStatus(0).has_value());
    // The bridge ends as a user ends it, closing its JACK client; a client
    // killed outright would hold the server's own end up for two minutes.
    ::kill(bridge.pid(), SIGTERM);
    EXPECT_TRUE(bridge.exitStatus(5000).has_value());
}

TEST(MidiPort, AlsaPeerReceivesControllersAndNotes)
{
    if (::access("/dev/snd/seq", R_OK | W_OK) != 0)
        GTEST_SKIP() << "no ALSA sequencer on this machine";
    RtMidiOutput port(RtMidiOutput::Service::Alsa);
    std::string error;
    ASSERT_TRUE(port.open(error)) << error;
    RtMidiIn recorder(RtMidi::LINUX_ALSA, "recorder");
    unsigned int source = recorder.getPortCount();
    for (unsigned int i = 0; i < recorder.getPortCount(); ++i)
        if (recorder.getPortName(i).find("ZINTO") != std::string::npos)
            source = i;
    ASSERT_LT(source, recorder.getPortCount()) << "no port ZINTO";
    recorder.openPort(source);

    playStream(port);
    std::vector<Bytes> received;
    const auto end = Clock::now() + std::chrono::seconds(5);
    while (received.size() < expectedBytes.size() && Clock::now() < end) {
        Bytes message;
        recorder.getMessage(&message);
        if (message.empty())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        else
            received.push_back(message);
    }
    EXPECT_EQ(received, expectedBytes);
}

} // namespace
