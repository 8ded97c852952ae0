#pragma once

#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/beast/websocket/stream.hpp>

#include <deque>
#include <memory>
#include <mutex>
#include <set>
#include <string>

class ClientRegistry;

// One WebSocket client of the OSCQuery server: reads its LISTEN and IGNORE
// commands, and writes what it is sent, in order, one frame at a time, from
// a queue of at most queueBound frames. A client that does not keep up
// loses the frames that find its queue full; the first of them is replaced
// by a notice (a text frame, droppedNotice), once until the queue has run
// empty again. Lives on the server's thread; send() and listensTo() are for
// any thread.
class WsClient : public std::enable_shared_from_this<WsClient>
{
public:
    enum class Frame { Text, Binary };
    using Request = boost::beast::http::request<boost::beast::http::string_body>;

    // About a quarter of a second of sixteen connectors at 1,000 Hz.
    static constexpr std::size_t queueBound = 4096;
    static constexpr char droppedCommand[] = "FRAMES_DROPPED";

    WsClient(boost::beast::tcp_stream stream, ClientRegistry &registry);
    ~WsClient();
    WsClient(const WsClient &) = delete;
    WsClient &operator=(const WsClient &) = delete;

    // Answers the upgrade request, then reads commands until the end.
    void start(Request request);

    bool listensTo(const std::string &address);
    // Queues frame, or drops it when the queue is full.
    void send(Frame kind, std::string frame);

private:
    void read();
    void heard(const std::string &text);
    void writeNext();
    void end();

    boost::beast::websocket::stream<boost::beast::tcp_stream> socket;
    Request upgrade; // kept while it is answered
    boost::beast::flat_buffer incoming;
    ClientRegistry &registry;
    bool registered = false;

    std::mutex lock; // what follows, shared with other threads
    std::set<std::string> listening;
    std::deque<std::pair<Frame, std::string>> queue;
    bool writing = false;
    bool ended = false;
    bool toldDropped = false;
    std::pair<Frame, std::string> current; // being written
};
