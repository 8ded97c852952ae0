#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

class WsClient;

// The server's connections: how many are open (HTTP and WebSocket alike),
// and the WebSocket clients that hear values and namespace changes. The
// pipeline's thread hands frames to the clients through here; it never
// waits for a network write (each client queues, bounded).
class ClientRegistry
{
public:
    // Open connections beyond which the next is refused.
    static constexpr int maxClients = 16;

    // A connection opened; returns how many are open with it.
    int enter() { return ++open; }
    void leave() { --open; }

    // A client from its start to its end, on the server's thread: the
    // registry never owns one, so that none ends on the pipeline's thread.
    void add(WsClient *client);
    void remove(WsClient *client);
    // Values that left the bridge: one OSC message, encoded once, to every
    // client listening to address.
    void values(const std::string &address, const std::vector<float> &values);
    // A JSON text frame to every client.
    void broadcast(const std::string &text);

private:
    std::atomic<int> open{0};
    std::mutex lock;
    std::vector<WsClient *> clients;
};
