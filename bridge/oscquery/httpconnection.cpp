/*
 * Serves one connection as a chain of asynchronous steps: read() parses a request, answer()
 * chooses the reply, and write() sends it, then returns to read() or, after a last reply, goes on
 * to drain(). Each pending handler holds a shared pointer to the connection; once a handler starts
 * no further step, the object is destroyed and its socket with it. So start() needs an object
 * already owned by a shared_ptr.
 */
#include "httpconnection.h"

#include "clientregistry.h"
#include "livepage.h"
#include "oscqueryanswer.h"
#include "wsclient.h"

#include <boost/beast/http.hpp>
#include <boost/beast/websocket/rfc6455.hpp>

namespace beast = boost::beast;
namespace http = beast::http;

HttpConnection::HttpConnection(boost::asio::ip::tcp::socket socket, QueryService &queryService, bool refuse)
    : stream(std::move(socket)), service(queryService), refusing(refuse), buffer(2 * maxRequestBytes)
{
}

HttpConnection::~HttpConnection()
{
    if (!handedOver)
        service.clients.leave();
}

void HttpConnection::read()
{
    // A parser handles a single message, so each request gets a new one; bytes of the next request
    // that came early stay in buffer.
    parser.emplace();
    parser->header_limit(maxRequestBytes);
    parser->body_limit(0);
    stream.expires_after(idleTimeout);
    http::async_read(stream, buffer, *parser, [self = shared_from_this()](beast::error_code error, std::size_t) {
        if (error == http::error::header_limit || error == http::error::buffer_overflow)
            self->refuse(http::status::request_header_fields_too_large, "request over 8 KiB");
        else if (error == http::error::body_limit)
            self->refuse(http::status::payload_too_large, "requests take no body");
        else if (error == http::error::end_of_stream || error == beast::error::timeout
                 || error == boost::asio::error::connection_reset || error == boost::asio::error::operation_aborted)
            self->stream.socket().close();
        else if (error)
            self->refuse(http::status::bad_request, "malformed request");
        else
            self->answer(self->parser->release());
    });
}

void HttpConnection::answer(Request request)
{
    // Checked only once a request has been read, so that the 503 reaches the client as the answer
    // to it.
    if (refusing) {
        refuse(http::status::service_unavailable, "too many clients");
        return;
    }
    if (request.method() != http::verb::get) {
        Response refusal{http::status::method_not_allowed, request.version()};
        refusal.set(http::field::allow, "GET");
        refusal.set(http::field::content_type, "application/json");
        refusal.body() = R"({"ERROR":"only GET"})";
        write(std::move(refusal), true);
        return;
    }
    if (beast::websocket::is_upgrade(request)) {
        // From here the destructor leaves the count alone; with no new read started, this object
        // ends after the handler.
        handedOver = true;
        std::make_shared<WsClient>(std::move(stream), service.clients)->start(std::move(request));
        return;
    }
    const bool wantsHtml = request[http::field::accept].find("text/html") != beast::string_view::npos;
    const beast::string_view target = request.target();
    const QueryAnswer result = answerQuery(service.space, service.hostInfo,
                                           std::string_view(target.data(), target.size()), wantsHtml, livePage());
    Response reply{http::status(result.status), request.version()};
    if (!result.contentType.empty())
        reply.set(http::field::content_type, result.contentType);
    reply.body() = result.body;
    reply.keep_alive(request.keep_alive());
    write(std::move(reply), !request.keep_alive() || result.status == 400);
}

void HttpConnection::refuse(http::status status, const char *error)
{
    // A request that failed to parse has no version to echo, so 11 (HTTP/1.1) is fixed. The error
    // text goes into the JSON unescaped and must hold no quotes or backslashes.
    Response refusal{status, 11};
    refusal.set(http::field::content_type, "application/json");
    refusal.body() = std::string(R"({"ERROR":")") + error + "\"}";
    refusal.keep_alive(false);
    write(std::move(refusal), true);
}

void HttpConnection::write(Response reply, bool last)
{
    reply.set(http::field::server, "ZintoOSC");
    // A 400 can answer a request that asked for keep-alive; the header must still announce the
    // close.
    if (last)
        reply.keep_alive(false);
    reply.prepare_payload();
    // async_write only refers to the message, so it has to live in a member until the handler
    // runs.
    response = std::move(reply);
    stream.expires_after(idleTimeout);
    http::async_write(stream, *response, [self = shared_from_this(), last](beast::error_code error, std::size_t) {
        if (error)
            return;
        if (last)
            self->drain();
        else
            self->read();
    });
}

void HttpConnection::drain()
{
    // Closed with unread bytes, the socket would reset the connection, and
    // the client could lose the answer: the rest is read and thrown away
    // until the client closes, for a moment at most.
    beast::error_code ignored;
    stream.socket().shutdown(boost::asio::ip::tcp::socket::shutdown_send, ignored);
    // Set once here and not in discard(), so the two seconds cover the whole drain, however many
    // reads it takes.
    stream.expires_after(std::chrono::seconds(2));
    discard();
}

void HttpConnection::discard()
{
    buffer.consume(buffer.size());
    // The bytes are never committed, so each read overwrites the one before and the buffer does
    // not grow.
    stream.async_read_some(buffer.prepare(maxRequestBytes), [self = shared_from_this()](beast::error_code error, std::size_t) {
        if (!error)
            self->discard();
    });
}
