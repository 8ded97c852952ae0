// The OSCQuery server under load: one simulated board of sixteen connectors
// at 1,000 Hz sending to a UDP listener of this program, measured three
// times, each with a bridge program of its own:
//   - no WebSocket client (the server on, nobody listening);
//   - four clients listening to every address and reading all they get;
//   - three such clients beside one that stalls: it connects, listens to
//     every address and never reads (its receive buffer kept small).
// After a second to settle, over five seconds: the datagrams the UDP
// listener receives per second and their share of those without clients
// (goal at least 90%), the bridge's processor time (the simulated board
// included, which runs in it), and the value frames each client receives
// per second. Figures only: it never fails on them.
#include "benchgoal.h"
#include "bridgerun.h"
#include "fullselection.h"
#include "processfigures.h"
#include "udpreceiver.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <mutex>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;

// A WebSocket client of the server that listens to every address; one that
// reads counts the binary frames (values) it receives on a thread of its own.
class Listener
{
public:
    Listener(int port, const std::set<std::string> &addresses, bool reads)
    {
        tcp::socket &socket = stream.next_layer();
        socket.open(tcp::v4());
        // Small, so that a stalled client's backlog reaches the server soon.
        if (!reads)
            socket.set_option(asio::socket_base::receive_buffer_size(4096));
        socket.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(port)));
        stream.handshake("127.0.0.1", "/");
        for (const std::string &address : addresses)
            stream.write(asio::buffer("{\"COMMAND\":\"LISTEN\",\"DATA\":\"" + address + "\"}"));
        if (reads)
            reader = std::thread([this] {
                beast::flat_buffer buffer;
                beast::error_code failed;
                while (!failed) {
                    stream.read(buffer, failed);
                    if (!failed && stream.got_binary())
                        ++frames;
                    buffer.clear();
                }
            });
    }

    ~Listener()
    {
        // Ends the reader's blocking read.
        ::shutdown(stream.next_layer().native_handle(), SHUT_RDWR);
        if (reader.joinable())
            reader.join();
    }

    std::atomic<long> frames{0};

private:
    asio::io_context io;
    websocket::stream<tcp::socket> stream{io};
    std::thread reader;
};

struct Figures
{
    double datagramsPerSecond = 0;
    double cpuShare = 0; // of one core
    std::vector<double> framesPerSecond; // per reading client
};

// clients: how many listen; stalled: of which one never reads.
Figures run(int clients, bool stalled)
{
    UdpReceiver receiver;
    std::atomic<long> datagrams{0};
    std::atomic<bool> receiving{true};
    std::mutex seenLock;
    std::set<std::string> addresses;
    std::thread udp([&] {
        while (receiving) {
            const auto datagram = receiver.receive(100);
            if (!datagram)
                continue;
            ++datagrams;
            if (const auto packet = readOscPacket(*datagram)) {
                const std::lock_guard<std::mutex> lock(seenLock);
                for (const OscMessage &message : packet->messages)
                    addresses.insert(message.address);
            }
        }
    });

    std::vector<std::string> arguments{"--rate", "1000", "--to", "127.0.0.1:" + std::to_string(receiver.port()),
                                       "--oscquery", "0"};
    for (const char *connector : fullSelection)
        arguments.insert(arguments.end(), {"--simulate", connector});
    BridgeRun bridge(ZINTOOSC_BINARY, arguments);
    int port = 0;
    const std::regex serving("Serving OSCQuery on http://.*:([0-9]+)/");
    for (auto line = bridge.readLine(); line && !port; line = bridge.readLine()) {
        std::smatch found;
        if (std::regex_match(*line, found, serving))
            port = std::stoi(found[1]);
    }
    Figures figures;
    if (!port) {
        std::printf("the bridge never said where it serves OSCQuery: %s\n", bridge.errorOutput().c_str());
        receiving = false;
        udp.join();
        return figures;
    }

    // The addresses are those the UDP listener has seen after a second.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    std::vector<std::unique_ptr<Listener>> listeners;
    {
        const std::lock_guard<std::mutex> lock(seenLock);
        for (int c = 0; c < clients; ++c)
            listeners.push_back(std::make_unique<Listener>(port, addresses, !(stalled && c == 0)));
    }
    std::this_thread::sleep_for(std::chrono::seconds(1));

    const long datagramsBefore = datagrams;
    std::vector<long> framesBefore;
    for (const auto &listener : listeners)
        framesBefore.push_back(listener->frames);
    const double cpuBefore = processorSeconds(bridge.pid());
    const auto start = Clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(5));
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    figures.cpuShare = (processorSeconds(bridge.pid()) - cpuBefore) / wall;
    figures.datagramsPerSecond = double(datagrams - datagramsBefore) / wall;
    for (std::size_t c = stalled ? 1 : 0; c < listeners.size(); ++c)
        figures.framesPerSecond.push_back(double(listeners[c]->frames - framesBefore[c]) / wall);

    listeners.clear();
    bridge.kill();
    receiving = false;
    udp.join();
    return figures;
}

std::string perClient(const Figures &f)
{
    std::string text;
    for (double frames : f.framesPerSecond)
        text += (text.empty() ? "" : ", ") + std::to_string(long(frames + 0.5));
    return text.empty() ? "none" : text;
}

} // namespace

int main()
{
    const Figures none = run(0, false);
    const Figures four = run(4, false);
    const Figures stall = run(4, true);
    const auto share = [&none](const Figures &f) {
        return none.datagramsPerSecond > 0 ? 100 * f.datagramsPerSecond / none.datagramsPerSecond : 0.0;
    };
    std::printf("OSCQuery server, 16 simulated connectors at 1000 Hz, UDP to a local listener:\n");
    std::printf("  no WebSocket client:        %.0f datagrams/s; bridge %.1f %% of a core\n", none.datagramsPerSecond,
                100 * none.cpuShare);
    std::printf("  4 clients on every address: %.0f datagrams/s (%.1f %% of those without, goal >= 90 %%); "
                "bridge %.1f %% of a core; value frames/s per client: %s\n",
                four.datagramsPerSecond, share(four), 100 * four.cpuShare, perClient(four).c_str());
    std::printf("  3 clients and 1 stalled:    %.0f datagrams/s (%.1f %% of those without, goal >= 90 %%); "
                "bridge %.1f %% of a core; value frames/s per reading client: %s\n",
                stall.datagramsPerSecond, share(stall), 100 * stall.cpuShare, perClient(stall).c_str());
    benchGoal("OSCQuery, UDP output with 4 clients, % of none", share(four), Goal::AtLeast, 90, "%");
    benchGoal("OSCQuery, UDP output with 3 clients and 1 stalled, % of none", share(stall), Goal::AtLeast, 90, "%");
    return 0;
}
