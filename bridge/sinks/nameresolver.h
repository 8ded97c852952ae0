#pragma once

#include <sys/socket.h>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// One address a name resolved to, ready for socket() and connect().
struct SocketAddress
{
    sockaddr_storage storage{};
    socklen_t length = 0;
    int family = AF_UNSPEC;

    bool operator==(const SocketAddress &other) const;
};

// Looks names up on a thread of its own. A resolver that stopped answering
// can take seconds per look-up; whoever asks goes on at once and picks the
// answer up later, so a slow name holds up no datagram to anyone.
class NameResolver
{
public:
    struct Answer
    {
        std::string error; // empty: resolved
        std::vector<SocketAddress> addresses; // in the resolver's order
    };

    NameResolver() = default;
    // Waits for a look-up that is running.
    ~NameResolver();
    NameResolver(const NameResolver &) = delete;
    NameResolver &operator=(const NameResolver &) = delete;

    // Asks for host and port under key; ignored while key is still pending.
    void request(std::size_t key, const std::string &host, int port);
    // The answer for key that arrived since the last take, if any.
    bool take(std::size_t key, Answer &answer);
    // Waits until every request is answered, at most timeout; false when
    // some are still pending.
    bool waitAnswered(std::chrono::milliseconds timeout);

private:
    struct Request
    {
        std::size_t key;
        std::string host;
        int port;
    };

    void run();

    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable answeredAll;
    std::deque<Request> queue;
    std::map<std::size_t, bool> pending;
    std::map<std::size_t, Answer> answers;
    bool stopping = false;
    std::thread worker;
};
