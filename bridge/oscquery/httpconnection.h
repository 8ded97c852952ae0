#pragma once

#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/string_body.hpp>

#include <chrono>
#include <memory>
#include <optional>
#include <string>

class ClientRegistry;
class OscNamespace;

// What every connection of the OSCQuery server answers from.
struct QueryService
{
    const OscNamespace &space;
    std::string hostInfo; // JSON
    ClientRegistry &clients;
};

// One HTTP connection of the OSCQuery server: reads requests one after
// another (keep-alive) and answers each GET (answerQuery), or hands the
// connection to a WsClient when it asks for a WebSocket. Requests of more
// than maxRequestBytes of header are answered 431, any body 413, other
// methods 405, unreadable requests 400; each of these ends the connection.
// A connection that sends no whole request for idleTimeout is closed. One
// opened beyond the registry's limit is answered 503 and closed.
class HttpConnection : public std::enable_shared_from_this<HttpConnection>
{
public:
    static constexpr std::size_t maxRequestBytes = 8 * 1024;
    static constexpr std::chrono::seconds idleTimeout{10};

    HttpConnection(boost::asio::ip::tcp::socket socket, QueryService &service, bool refuse);
    ~HttpConnection();
    HttpConnection(const HttpConnection &) = delete;
    HttpConnection &operator=(const HttpConnection &) = delete;

    void start() { read(); }

private:
    using Request = boost::beast::http::request<boost::beast::http::string_body>;
    using Response = boost::beast::http::response<boost::beast::http::string_body>;

    void read();
    void answer(Request request);
    // An error answer; the connection ends after it.
    void refuse(boost::beast::http::status status, const char *error);
    void write(Response response, bool last);
    void drain();
    void discard();

    boost::beast::tcp_stream stream;
    QueryService &service;
    bool refusing;
    bool handedOver = false; // to a WsClient, which counts it from then on
    boost::beast::flat_buffer buffer;
    std::optional<boost::beast::http::request_parser<boost::beast::http::string_body>> parser;
    std::optional<Response> response; // being written
};
