// The bridge program: reads the command line, builds the pipeline (device ->
// decoder -> sensor table -> sinks) and runs it until it is killed.
#include "boardfacts.h"
#include "boardlock.h"
#include "boardreaders.h"
#include "commandline.h"
#include "conditioning.h"
#include "conditionwatch.h"
#include "hiddevice.h"
#include "hidreport.h"
#include "lineoutput.h"
#include "midilink.h"
#include "midirtmidi.h"
#include "midisink.h"
#include "oscnamespace.h"
#include "oscqueryserver.h"
#include "oscsender.h"
#include "recordingsession.h"
#include "simulateddevice.h"
#include "standardstreams.h"
#include "statusstream.h"
#include "stderrlog.h"
#include "zeroconfannouncer.h"
#include "zintoosc.h"

#include <arpa/inet.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <optional>
#include <thread>

using zintoboard::Destination;
using zintoboard::formatDestination;

namespace {

const Destination defaultDestination{zintoboard::defaultHost, zintoboard::defaultPort};

// The name the board at path announces, read for at most a while: a board
// whose values flow announces it every half second. Empty: none heard.
std::string announcedName(const std::string &path)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(2 * hidreport::infoIntervalMs + 200);
    std::unique_ptr<HidDevice> device = makeHidDevice(path);
    if (!device->open())
        return {};
    unsigned char buffer[hidreport::reportLength + 1];
    std::string name;
    while (name.empty() && std::chrono::steady_clock::now() < end) {
        const int n = device->read(buffer, sizeof buffer, 100);
        if (n < 0)
            break;
        const HidReport report = decodeReport(buffer, n);
        if (report.kind == HidReport::Kind::BoardName)
            name = report.name;
    }
    device->close();
    return name;
}

int listBoards()
{
    std::string error;
    const std::vector<BoardInfo> boards = listHidBoards(error);
    if (!error.empty()) {
        std::cerr << "ZintoOSC: " << error << std::endl;
        return 1;
    }
    if (boards.empty())
        std::cout << "No board found." << std::endl;
    // All boards listened to at once, so that the list takes a second, not one a board.
    std::vector<std::string> names(boards.size());
    std::vector<std::thread> listeners;
    for (std::size_t i = 0; i < boards.size(); ++i)
        listeners.emplace_back([&names, &boards, i] { names[i] = announcedName(boards[i].path); });
    for (std::thread &listener : listeners)
        listener.join();
    for (std::size_t i = 0; i < boards.size(); ++i) {
        const BoardInfo &b = boards[i];
        char ids[16];
        std::snprintf(ids, sizeof ids, "%04x:%04x", b.vendor, b.product);
        std::cout << b.path << "  " << ids << "  " << b.manufacturer << "  " << b.productName
                  << (names[i].empty() ? std::string() : "  " + names[i]) << std::endl;
    }
    return 0;
}

std::string startupLine(const BridgeOptions &options, const std::vector<Destination> &destinations)
{
    if (options.destinations.empty())
        return "Sending OSC messages to port " + std::to_string(zintoboard::defaultPort) + " on local host.";
    std::string line = "Sending OSC messages to ";
    for (std::size_t i = 0; i < destinations.size(); ++i)
        line += (i ? ", " : "") + formatDestination(destinations[i]) + (destinations[i].bundles ? " (in bundles)" : "");
    return line + ".";
}

// Where the OSCQuery server listens, a line: the port the system picked
// when --oscquery 0 asked it to.
std::string oscqueryLine(const BridgeOptions &options, int port)
{
    const bool v6 = options.oscqueryListen.find(':') != std::string::npos;
    return "Serving OSCQuery on http://" + (v6 ? "[" + options.oscqueryListen + "]" : options.oscqueryListen) + ":"
           + std::to_string(port) + "/\n";
}

// Whether the OSCQuery server listens on this computer only (127.x.x.x,
// ::1): then it is announced there alone.
bool isLoopback(const std::string &address)
{
    in_addr v4{};
    in6_addr v6{};
    if (inet_pton(AF_INET, address.c_str(), &v4) == 1)
        return (ntohl(v4.s_addr) >> 24) == 127;
    return inet_pton(AF_INET6, address.c_str(), &v6) == 1 && IN6_IS_ADDR_LOOPBACK(&v6);
}

// The destinations without repeats (each would get every message twice);
// the repeated ones, once each, in repeated.
std::vector<Destination> distinct(const std::vector<Destination> &given, std::vector<std::string> &repeated)
{
    std::vector<Destination> kept;
    std::vector<std::string> seen;
    for (const Destination &d : given) {
        const std::string text = formatDestination(d);
        if (std::find(seen.begin(), seen.end(), text) == seen.end()) {
            seen.push_back(text);
            kept.push_back(d);
        } else if (std::find(repeated.begin(), repeated.end(), text) == repeated.end()) {
            repeated.push_back(text);
        }
    }
    return kept;
}

// The devices the bridge reads from the start: the simulated boards or the
// --board paths, each recorded with --record. None, and no error: every
// board found, followed as they come and go, or the played recording.
std::vector<std::unique_ptr<HidDevice>> boardDevices(const BridgeOptions &options, RecordingSession &recording,
                                                     std::string &error)
{
    std::vector<std::unique_ptr<HidDevice>> devices;
    if (!recording.openPlayback(error))
        return {};
    if (!options.simulate.empty())
        devices = makeSimulatedDevices(options.simulate, options.rate, error);
    else
        for (const std::string &path : options.boards)
            devices.push_back(makeHidDevice(path));
    if (!error.empty() || !recording.record(devices, error))
        return {};
    return devices;
}

std::vector<std::string> listedBoards(std::string &error)
{
    std::vector<std::string> paths;
    for (const BoardInfo &board : listHidBoards(error))
        paths.push_back(board.path);
    return paths;
}

// A failure before the bridge runs: on standard error, and in the status
// stream when there is one.
int failAtStart(const BridgeOptions &options, const std::string &message)
{
    LineOutput err(2);
    StderrLog(err).failure(message);
    if (options.status) {
        LineOutput out(1);
        StatusStream(out).failure(message);
    }
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    openClosedStandardStreams();
    // A status reader that goes away must not end the bridge: writes then
    // fail with EPIPE instead. A recording that reaches the file size limit
    // stops (EFBIG) like one on a full disk; the bridge goes on.
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);

    const CommandLine commandLine = parseCommandLine(std::vector<std::string>(argv, argv + argc));
    if (commandLine.exit) {
        std::cout << commandLine.output << std::flush;
        if (!commandLine.error.empty())
            std::cerr << commandLine.error << std::endl;
        return commandLine.exitStatus;
    }
    const BridgeOptions &options = commandLine.options;
    if (options.list)
        return listBoards();

    std::vector<std::string> repeated;
    std::vector<Destination> destinations = distinct(options.destinations, repeated);
    if (destinations.empty())
        destinations.push_back(defaultDestination);
    OscSender sender(destinations, options.ttl);
    std::string error;

    RecordingSession recording(options, options.simulate, options.rate);
    std::vector<std::unique_ptr<HidDevice>> devices = boardDevices(options, recording, error);
    if (devices.empty() && !error.empty())
        return failAtStart(options, error);

    // The conditioning before the OSCQuery namespace that reads its ranges.
    Conditioning conditioning;
    std::optional<OscNamespace> space;
    std::optional<OscQueryServer> oscquery;
    // HOST_INFO's name, and the service's on the network.
    const std::string oscqueryName = "ZintoOSC";
    std::string oscqueryFailure;
    if (options.oscquery >= 0) {
        space.emplace(&conditioning);
        const Destination &first = destinations.front();
        oscquery.emplace(*space, OscQueryServer::Options{options.oscqueryListen, options.oscquery, oscqueryName,
                                                         first.host, first.port});
        // A port another program holds must not stop the values: the
        // bridge goes on without the server and says why once it can.
        if (!oscquery->start(error)) {
            oscqueryFailure = error + "; the values go on without it";
            oscquery.reset();
            space.reset();
        }
    }

    if (!options.status)
        std::cout << startupLine(options, destinations) << std::endl
                  << (oscquery ? oscqueryLine(options, oscquery->port()) : std::string()) << recording.startupLines()
                  << std::flush;
    LineOutput err(2);
    StderrLog log(err);
    std::optional<LineOutput> out;
    std::optional<StatusStream> status;
    ZintoOSC bridge({&sender, &log});
    if (options.status) {
        out.emplace(1);
        status.emplace(*out);
        status->started(ZINTO_VERSION, destinations, !options.simulate.empty(), oscquery ? oscquery->port() : -1);
        bridge.addSink(&*status);
    }
    if (space)
        bridge.addSink(&*space);
    // For failures met on threads of their own.
    const auto postFailure = [&bridge](const std::string &message) {
        bridge.post([&bridge, message] { bridge.handle(BoardEvent::failure(message)); });
    };
    sender.onFailure = postFailure;
    if (!oscqueryFailure.empty())
        bridge.handle(BoardEvent::failure(oscqueryFailure));
    std::optional<ZeroconfAnnouncer> zeroconf;
    if (oscquery)
        zeroconf.emplace(oscqueryName, std::uint16_t(oscquery->port()), isLoopback(options.oscqueryListen), postFailure);
    recording.connect(bridge, err, status ? &*status : nullptr);
    for (const std::string &text : repeated)
        err.write("ZintoOSC: destination " + text + " is given more than once; it gets each message once");
    sender.open();

    bridge.setConditioning(&conditioning);
    if (status)
        status->showRawBeside(&conditioning);
    std::optional<ConditionWatch> watch;
    if (!options.config.empty()) {
        watch.emplace(options.config, conditioning);
        watch->onFailure = [&bridge](const std::string &message) { bridge.handle(BoardEvent::failure(message)); };
        watch->load();
        bridge.addTickHook([&watch](ZintoOSC::Clock::time_point now) { watch->poll(now); });
    }
    RtMidiOutput midiPort;
    std::optional<MidiSink> midi;
    std::optional<MidiLink> midiLink;
    if (options.midi) {
        midi.emplace(midiPort, conditioning);
        bridge.addSink(&*midi);
        midiLink.emplace(midiPort);
        // A port that opens at start is the expected case: said only in the
        // status stream. Unavailable, lost and back again also on standard error.
        midiLink->onChange = [&err, &status, atStart = true](bool available, const std::string &message) mutable {
            if (!available || !atStart)
                err.write("ZintoOSC: " + message);
            atStart = false;
            if (status)
                status->midi(available, available ? std::string() : message);
        };
        midiLink->open(MidiLink::Clock::now());
        bridge.addTickHook([&midiLink](ZintoOSC::Clock::time_point now) { midiLink->poll(now); });
    }

    BoardReaders readers(bridge.dispatcher(), BoardLock::defaultDirectory());
    for (std::unique_ptr<HidDevice> &device : devices)
        readers.add(std::move(device));
    if (devices.empty() && !recording.playing())
        readers.follow(listedBoards, recording.recorded(makeHidDevice), hidBoardFiles());
    recording.play(bridge.dispatcher());
    bridge.run();
    return 0;
}
