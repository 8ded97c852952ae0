#include "wsclient.h"

#include "clientregistry.h"
#include "oscqueryrequest.h"

#include <boost/asio/post.hpp>
#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/websocket.hpp>

#include <chrono>

namespace beast = boost::beast;
namespace websocket = beast::websocket;

namespace {

// Commands are a line of JSON; the limit keeps a client from filling memory.
constexpr std::size_t maxCommandBytes = 8 * 1024;
constexpr int sendBufferBytes = 64 * 1024;
// Addresses a client may listen to at once: sixteen boards' connectors.
// Beyond, LISTEN is ignored, so that a client cannot fill memory with them.
constexpr std::size_t maxListened = 16 * 16;

} // namespace

WsClient::WsClient(beast::tcp_stream stream, ClientRegistry &clients) : socket(std::move(stream)), registry(clients) {}

WsClient::~WsClient()
{
    if (registered)
        registry.remove(this);
    registry.leave();
}

void WsClient::start(Request request)
{
    // The stream's own timer stops here: the WebSocket keeps its own time.
    beast::get_lowest_layer(socket).expires_never();
    websocket::stream_base::timeout timeout;
    timeout.handshake_timeout = std::chrono::seconds(10);
    // A client that answers no ping for this long (one that stopped reading
    // with its buffers full) is closed.
    timeout.idle_timeout = std::chrono::seconds(30);
    timeout.keep_alive_pings = true;
    socket.set_option(timeout);
    socket.set_option(websocket::stream_base::decorator(
        [](websocket::response_type &response) { response.set(beast::http::field::server, "ZintoOSC"); }));
    socket.read_message_max(maxCommandBytes);
    // Left to itself the system lets a socket's send buffer grow to
    // megabytes: held small, the queue is what bounds a slow client.
    beast::error_code ignored;
    beast::get_lowest_layer(socket).socket().set_option(boost::asio::socket_base::send_buffer_size(sendBufferBytes),
                                                        ignored);
    upgrade = std::move(request);
    socket.async_accept(upgrade, [self = shared_from_this()](beast::error_code error) {
        if (error)
            return;
        self->registry.add(self.get());
        self->registered = true;
        self->read();
    });
}

void WsClient::read()
{
    socket.async_read(incoming, [self = shared_from_this()](beast::error_code error, std::size_t) {
        if (error) {
            self->end();
            return;
        }
        if (self->socket.got_text())
            self->heard(beast::buffers_to_string(self->incoming.data()));
        self->incoming.consume(self->incoming.size());
        self->read();
    });
}

void WsClient::heard(const std::string &text)
{
    ListenCommand command;
    if (!parseListenCommand(text, command))
        return;
    std::lock_guard<std::mutex> guard(lock);
    if (command.kind == ListenCommand::Kind::Listen) {
        if (listening.size() < maxListened)
            listening.insert(command.path);
    }
    else
        listening.erase(command.path);
}

bool WsClient::listensTo(const std::string &address)
{
    std::lock_guard<std::mutex> guard(lock);
    return listening.count(address) != 0;
}

void WsClient::send(Frame kind, std::string frame)
{
    std::lock_guard<std::mutex> guard(lock);
    if (ended)
        return;
    if (queue.size() < queueBound) {
        queue.emplace_back(kind, std::move(frame));
    } else {
        if (toldDropped)
            return;
        toldDropped = true;
        queue.emplace_back(Frame::Text, serverCommand(droppedCommand, std::to_string(queueBound)));
    }
    if (writing)
        return;
    // Null while the client ends: nothing more to write.
    std::shared_ptr<WsClient> self = weak_from_this().lock();
    if (!self)
        return;
    writing = true;
    boost::asio::post(socket.get_executor(), [self = std::move(self)] { self->writeNext(); });
}

void WsClient::writeNext()
{
    {
        std::lock_guard<std::mutex> guard(lock);
        if (ended || queue.empty()) {
            writing = false;
            toldDropped = false;
            return;
        }
        current = std::move(queue.front());
        queue.pop_front();
    }
    socket.binary(current.first == Frame::Binary);
    socket.async_write(boost::asio::buffer(current.second), [self = shared_from_this()](beast::error_code error, std::size_t) {
        if (error)
            self->end();
        else
            self->writeNext();
    });
}

void WsClient::end()
{
    std::lock_guard<std::mutex> guard(lock);
    ended = true;
    queue.clear();
}
