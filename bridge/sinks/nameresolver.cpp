/*
 * Hands host names from callers to one worker thread that runs getaddrinfo(), and keeps each
 * result until it is fetched by its key. request() queues, run() looks up and stores, take()
 * removes the stored answer. One mutex guards the queue, the pending flags and the answers; one
 * condition variable signals new work, the other finished work.
 */
#include "nameresolver.h"

#include <netdb.h>

#include <cstring>

namespace {

NameResolver::Answer lookUp(const std::string &host, int port)
{
    NameResolver::Answer answer;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    // Without a socket type getaddrinfo() returns an address once per type, and the duplicates
    // would count as further addresses to try.
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo *found = nullptr;
    const int status = ::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found);
    if (status != 0) {
        answer.error = ::gai_strerror(status);
        return answer;
    }
    for (const addrinfo *a = found; a; a = a->ai_next) {
        if (a->ai_addrlen > sizeof(sockaddr_storage))
            continue;
        SocketAddress address;
        std::memcpy(&address.storage, a->ai_addr, a->ai_addrlen);
        address.length = a->ai_addrlen;
        address.family = a->ai_family;
        answer.addresses.push_back(address);
    }
    ::freeaddrinfo(found);
    if (answer.addresses.empty())
        answer.error = "no usable address";
    return answer;
}

} // namespace

bool SocketAddress::operator==(const SocketAddress &other) const
{
    return family == other.family && length == other.length && std::memcmp(&storage, &other.storage, length) == 0;
}

NameResolver::~NameResolver()
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        // Set under the mutex, so the worker cannot miss it between testing its condition and
        // going to sleep. Requests still queued are dropped.
        stopping = true;
    }
    wake.notify_all();
    if (worker.joinable())
        worker.join();
}

void NameResolver::request(std::size_t key, const std::string &host, int port)
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (pending[key])
            return;
        pending[key] = true;
        queue.push_back({key, host, port});
        // The thread starts with the first request and blocks on the mutex until this scope ends.
        if (!worker.joinable())
            worker = std::thread(&NameResolver::run, this);
    }
    wake.notify_one();
}

bool NameResolver::take(std::size_t key, Answer &answer)
{
    std::lock_guard<std::mutex> lock(mutex);
    const auto found = answers.find(key);
    if (found == answers.end())
        return false;
    answer = std::move(found->second);
    answers.erase(found);
    return true;
}

bool NameResolver::waitAnswered(std::chrono::milliseconds timeout)
{
    std::unique_lock<std::mutex> lock(mutex);
    return answeredAll.wait_for(lock, timeout, [this] {
        for (const auto &entry : pending)
            if (entry.second)
                return false;
        return true;
    });
}

void NameResolver::run()
{
    std::unique_lock<std::mutex> lock(mutex);
    while (true) {
        wake.wait(lock, [this] { return stopping || !queue.empty(); });
        if (stopping)
            return;
        const Request next = queue.front();
        queue.pop_front();
        // The look-up itself runs unlocked: take() never waits for it.
        lock.unlock();
        Answer answer = lookUp(next.host, next.port);
        lock.lock();
        // Stored under the same lock that clears the pending flag, so whoever waitAnswered()
        // releases finds the answer. An older one not yet taken is replaced.
        answers[next.key] = std::move(answer);
        pending[next.key] = false;
        answeredAll.notify_all();
    }
}
