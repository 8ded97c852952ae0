/*
 * Runs the OSCQuery server on one thread around one io_context. start() opens the acceptor, fills
 * in HOST_INFO, queues the first accept and only then launches the thread; from there accept()
 * queues itself again after each connection and hands sockets to HttpConnection. In the other
 * direction, the namespace's listener calls go straight to the client registry, as JSON commands
 * for nodes that came or went and as plain floats for values.
 */
#include "oscqueryserver.h"

#include "clientregistry.h"
#include "httpconnection.h"
#include "oscnamespace.h"
#include "oscqueryrequest.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>

#include <thread>

namespace asio = boost::asio;
using asio::ip::tcp;

namespace {

// What this server offers of the optional parts, for HOST_INFO.
QJsonObject extensions()
{
    QJsonObject offered;
    for (const char *name : {"ACCESS", "VALUE", "RANGE", "DESCRIPTION", "UNIT", "LISTEN", "PATH_ADDED", "PATH_REMOVED",
                             "HTML"})
        offered.insert(QLatin1String(name), true);
    for (const char *name : {"TAGS", "EXTENDED_TYPE", "CRITICAL", "CLIPMODE", "PATH_CHANGED", "PATH_RENAMED"})
        offered.insert(QLatin1String(name), false);
    return offered;
}

} // namespace

struct OscQueryServer::Impl
{
    Impl(OscNamespace &served, Options given) : space(served), options(std::move(given)), service{space, {}, clients}
    {
    }

    void accept();

    OscNamespace &space;
    Options options;
    // Before the context: connections that end with it leave these.
    ClientRegistry clients;
    QueryService service;
    asio::io_context io{1};
    tcp::acceptor acceptor{io};
    asio::steady_timer pause{io};
    int port = 0;
    std::thread thread;
};

void OscQueryServer::Impl::accept()
{
    acceptor.async_accept([this](boost::system::error_code error, tcp::socket socket) {
        if (error) {
            // Out of file descriptors, say: again a moment later.
            pause.expires_after(std::chrono::milliseconds(100));
            pause.async_wait([this](boost::system::error_code) { accept(); });
            return;
        }
        // Above maxClients and up to twice that, the connection still starts, but with its last
        // argument true. Beyond that the socket is closed, and leave() makes up for this enter().
        const int open = clients.enter();
        // Beyond twice the limit not even a refusal is worth a connection.
        if (open > 2 * ClientRegistry::maxClients) {
            clients.leave();
            boost::system::error_code ignored;
            socket.close(ignored);
        } else {
            std::make_shared<HttpConnection>(std::move(socket), service, open > ClientRegistry::maxClients)->start();
        }
        accept();
    });
}

OscQueryServer::OscQueryServer(OscNamespace &space, Options options)
    : impl(std::make_unique<Impl>(space, std::move(options)))
{
    space.setListener(this);
}

OscQueryServer::~OscQueryServer()
{
    // Stopping the context and joining the thread must come first: the accept handlers hold a bare
    // pointer to Impl, which is destroyed after this. A server that never started has no thread to
    // join.
    impl->io.stop();
    if (impl->thread.joinable())
        impl->thread.join();
    impl->space.setListener(nullptr);
}

bool OscQueryServer::start(std::string &error)
{
    boost::system::error_code failed;
    const asio::ip::address address = asio::ip::make_address(impl->options.listen, failed);
    if (failed) {
        error = "bad OSCQuery address \"" + impl->options.listen + "\" (expected an IP address)";
        return false;
    }
    const tcp::endpoint endpoint(address, static_cast<unsigned short>(impl->options.port));
    tcp::acceptor &acceptor = impl->acceptor;
    // The chain stops at the first step that fails, so failed still holds that step's reason for
    // the message.
    if (acceptor.open(endpoint.protocol(), failed) || acceptor.set_option(tcp::acceptor::reuse_address(true), failed)
        || acceptor.bind(endpoint, failed) || acceptor.listen(asio::socket_base::max_listen_connections, failed)) {
        error = "cannot serve OSCQuery on " + impl->options.listen + " port " + std::to_string(impl->options.port)
                + ": " + failed.message();
        return false;
    }
    // Asked back from the socket, because port 0 lets the system choose.
    impl->port = acceptor.local_endpoint().port();
    QJsonObject info{{"NAME", QString::fromStdString(impl->options.name)},
                     {"EXTENSIONS", extensions()},
                     {"OSC_TRANSPORT", "UDP"}};
    if (!impl->options.oscHost.empty()) {
        info.insert("OSC_IP", QString::fromStdString(impl->options.oscHost));
        info.insert("OSC_PORT", impl->options.oscPort);
    }
    // Written before the thread exists, so the server's thread finds it complete without a lock.
    impl->service.hostInfo = QJsonDocument(info).toJson(QJsonDocument::Compact).toStdString();
    // run() returns once it has no work, so an accept must be pending before the thread starts.
    impl->accept();
    impl->thread = std::thread([this] { impl->io.run(); });
    return true;
}

int OscQueryServer::port() const
{
    return impl->port;
}

void OscQueryServer::pathAdded(const std::string &, const std::string &json)
{
    impl->clients.broadcast(serverCommand("PATH_ADDED", json));
}

void OscQueryServer::pathRemoved(const std::string &path)
{
    // Wrapping the path in an array gets it escaped by QJsonDocument: ["/zinto"] without its first
    // and last character is the quoted string.
    const QJsonArray text{QString::fromStdString(path)};
    // The path as a JSON string: the array's one element.
    const std::string quoted = QJsonDocument(text).toJson(QJsonDocument::Compact).toStdString();
    impl->clients.broadcast(serverCommand("PATH_REMOVED", quoted.substr(1, quoted.size() - 2)));
}

void OscQueryServer::values(const std::string &address, const std::vector<float> &values)
{
    impl->clients.values(address, values);
}
