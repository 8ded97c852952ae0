#pragma once

#include "namespacelistener.h"

#include <memory>
#include <string>

class OscNamespace;

// The OSCQuery server: HTTP/1.1 and the WebSocket on one TCP port, on a
// thread of its own. GET describes the namespace (the page livepage.html
// for a browser at "/"); WebSocket clients LISTEN to addresses and get their
// values as the same OSC messages the UDP destinations get, and hear of
// nodes added and removed. The pipeline hands it what changes as the
// namespace's listener and never waits for it. Reads nothing but GET and
// LISTEN/IGNORE: nothing in the namespace can be written.
class OscQueryServer : public NamespaceListener
{
public:
    struct Options
    {
        std::string listen = "127.0.0.1"; // the address to listen on
        int port = 0;                     // 0: one the system picks
        std::string name = "ZintoOSC";    // HOST_INFO's NAME
        // Where the OSC goes (HOST_INFO's OSC_IP and OSC_PORT).
        std::string oscHost;
        int oscPort = 0;
    };

    // Becomes space's listener; destroy it after the pipeline has stopped.
    OscQueryServer(OscNamespace &space, Options options);
    ~OscQueryServer() override;
    OscQueryServer(const OscQueryServer &) = delete;
    OscQueryServer &operator=(const OscQueryServer &) = delete;

    // Listens and starts the server's thread; false with error when the
    // address is bad or the port taken.
    bool start(std::string &error);
    // The port listened on, once started.
    int port() const;

    void pathAdded(const std::string &path, const std::string &json) override;
    void pathRemoved(const std::string &path) override;
    void values(const std::string &address, const std::vector<float> &values) override;

private:
    struct Impl;
    // Keeps the network library out of the program's other files.
    std::unique_ptr<Impl> impl;
};
