/*
 * Carries one client socket through its requests in turn: wait for a first byte, read the headers,
 * find the route, read the body, run the handler, write the answer, then wait again or close. Each
 * step starts an asynchronous operation whose callback holds a shared pointer to the connection,
 * which keeps the object alive while the operation is pending. The handler goes through
 * server.runRoute, and its answer is posted back to the stream's executor before the connection's
 * state changes. A callback can still arrive after a close, so the read callbacks and send check
 * for State::Closed first.
 */
#include "board/net/HttpConnection.h"

#include "board/net/ByteRanges.h"

#include <boost/asio/dispatch.hpp>
#include <boost/asio/post.hpp>
#include <boost/beast/http/empty_body.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/write.hpp>
#include <nlohmann/json.hpp>

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;

namespace {

constexpr std::size_t kFirstRead = 4096;
// An answer sent before the body was read (a refusal) would be lost to the reset that closing on
// unread bytes sends, so the board first stops writing and reads what is still coming for a
// moment.
constexpr std::int64_t kLingerMs = 2000;
// 2 x 2^20 bytes, 2 MiB: a client that keeps sending past this is cut off before the time is up.
constexpr std::size_t kLingerBytes = 2u << 20;

std::string jsonError(const std::string& message) {
    return nlohmann::json{{"error", message}}.dump();
}

// Every answer, a route's or the server's: no browser guesses a type the board did not say, and
// no other site frames a board page.
void addCommonHeaders(HttpResponse& res) {
    res.set_header("X-Content-Type-Options", "nosniff");
    const std::string csp = res.get_header_value("Content-Security-Policy");
    // A route's own frame-ancestors is kept; otherwise the directive is appended, so "default-src
    // 'self'" becomes "default-src 'self'; frame-ancestors 'none'".
    if (csp.find("frame-ancestors") == std::string::npos)
        res.set_header("Content-Security-Policy",
                       csp.empty() ? "frame-ancestors 'none'" : csp + "; frame-ancestors 'none'");
}

} // namespace

HttpConnection::HttpConnection(HttpServer& s, std::size_t l, net::ip::tcp::socket socket, std::string peer)
    : server(s), lane(l), stream(std::move(socket)), address(std::move(peer)) {}

HttpConnection::~HttpConnection() {
    // Runs when the last callback holding the connection is gone, so the server hears of the
    // release only once no operation can touch this object.
    server.releaseConnection(this, address);
}

void HttpConnection::start() {
    // shared_from_this needs a shared_ptr that already owns the connection, so this cannot be
    // called from the constructor.
    net::dispatch(stream.get_executor(), [self = shared_from_this()] { self->awaitRequest(); });
}

// The state is looked at on the stream's executor, not on the caller's thread. Working and Writing
// are left alone so that an answer in progress still goes out; when the server is stopping, the
// write callback closes the connection afterwards.
void HttpConnection::closeGently() {
    net::post(stream.get_executor(), [self = shared_from_this()] {
        if (self->state == State::Waiting || self->state == State::Reading || self->state == State::Closing)
            self->close();
    });
}

void HttpConnection::close() {
    // Several paths can end here for one connection, so a second call does nothing.
    if (state == State::Closed)
        return;
    state = State::Closed;
    beast::error_code ignored;
    stream.socket().shutdown(net::ip::tcp::socket::shutdown_both, ignored);
    stream.socket().close(ignored);
}

void HttpConnection::lingerThenClose() {
    if (state == State::Closed)
        return;
    state = State::Closing;
    beast::error_code ignored;
    stream.socket().shutdown(net::ip::tcp::socket::shutdown_send, ignored);
    // Set once for the whole linger: drain does not renew it, so a client sending slowly cannot
    // stretch the wait.
    stream.expires_after(std::chrono::milliseconds(kLingerMs));
    drain();
}

void HttpConnection::drain() {
    // What arrives here is thrown away. The bytes read are never committed to the buffer, so it
    // does not grow however much is drained; only their number is kept.
    buffer.clear();
    stream.async_read_some(buffer.prepare(kFirstRead),
                           [self = shared_from_this()](beast::error_code e, std::size_t n) {
                               if (e || self->state == State::Closed)
                                   return self->close();
                               self->drained += n;
                               if (self->drained > kLingerBytes)
                                   return self->close();
                               self->drain();
                           });
}

void HttpConnection::awaitRequest() {
    if (server.stopping())
        return close();
    state = State::Waiting;
    // The last request's data must go before the next is read: answerNow and send use whatever
    // request and routeLabel hold, and would otherwise report an unreadable request under the
    // previous one's name.
    request.reset();
    route = nullptr;
    routeLabel.clear();
    // A pipelined request is already in the buffer: its first byte came with the last one's.
    if (buffer.size() > 0) {
        started = std::chrono::steady_clock::now();
        return readHeader();
    }
    stream.expires_after(std::chrono::milliseconds(server.limits.idleMs));
    stream.async_read_some(buffer.prepare(kFirstRead),
                           [self = shared_from_this()](beast::error_code e, std::size_t n) {
                               if (e || self->state == State::Closed)
                                   return self->close();
                               self->buffer.commit(n);
                               // The clock starts at the first byte, so the idle time between two
                               // requests counts neither towards the header deadline nor towards
                               // the time reported to the observer.
                               self->started = std::chrono::steady_clock::now();
                               self->readHeader();
                           });
}

void HttpConnection::readHeader() {
    state = State::Reading;
    // A Beast parser reads a single message, so each request gets a new one. The buffer stays,
    // since it may already hold the start of this request or even the next.
    parser.emplace();
    parser->header_limit(static_cast<std::uint32_t>(server.limits.maxHeaderBytes));
    parser->body_limit(server.limits.maxBody);
    // One deadline for the whole header, however it trickles in.
    stream.expires_at(started + std::chrono::milliseconds(server.limits.headerMs));
    http::async_read_header(
        stream, buffer, *parser,
        [self = shared_from_this()](beast::error_code e, std::size_t) { self->onHeader(e); });
}

bool HttpConnection::takeHeaders() {
    const auto& msg = parser->get();
    // Made before the target is parsed, so that a refusal for a badly encoded target still has a
    // request with its method and address to report.
    request = std::make_shared<HttpRequest>();
    request->method = std::string(msg.method_string());
    request->target = std::string(msg.target());
    request->remote_addr = address;
    for (const auto& field : msg)
        request->headers.emplace(std::string(field.name_string()), std::string(field.value()));
    return request->parseTarget();
}

void HttpConnection::onHeader(beast::error_code e) {
    if (state == State::Closed)
        return;
    if (e == http::error::header_limit)
        return answerNow(431, "the request's headers are too large", true);
    // A Content-Length above the limit is reported with the headers already, before any of the
    // body is read.
    if (e == http::error::body_limit)
        return answerNow(413, "the replay is larger than 1 MiB", true);
    // The client left, went silent or the operation was cancelled: there is nobody to answer, so
    // the connection closes without a response.
    if (e == http::error::end_of_stream || e == beast::error::timeout || e == net::error::operation_aborted ||
        e == net::error::connection_reset || e == net::error::eof)
        return close();
    if (e)
        return answerNow(400, "the request could not be read", true);
    const auto& msg = parser->get();
    if (msg.target().size() > server.limits.maxTarget)
        return answerNow(414, "the request's target is too long", true);
    if (std::distance(msg.begin(), msg.end()) > server.limits.maxHeaders)
        return answerNow(431, "the request has too many headers", true);
    if (!takeHeaders())
        return answerNow(400, "the request's target is not well encoded", true);

    std::string allow;
    route = server.router.find(*request, allow);
    if (!route) {
        // The router fills allow when the path exists under other methods, which tells a 405 from
        // a 404.
        const bool known = !allow.empty();
        auto res = std::make_shared<HttpResponse>();
        res->status = known ? 405 : 404;
        res->set_content(jsonError(known ? "this path does not take " + request->method : "not found"),
                         "application/json");
        if (known)
            res->set_header("Allow", allow);
        // A refusal here leaves a body unread if the request has one, and the connection must then
        // close. A request without a body is already done, so its connection can stay open.
        return send(res, !parser->is_done());
    }
    routeLabel = route->label;
    // Asked before the body is read, so a refused upload costs no more than its headers. When
    // admit returns false, res already holds the answer.
    if (route->admit) {
        auto res = std::make_shared<HttpResponse>();
        if (!route->admit(*request, *res))
            return send(res, !parser->is_done());
    }
    if (parser->is_done())
        return dispatch();
    // The client waits to be told before it sends the body.
    if (beast::iequals(msg[http::field::expect], "100-continue")) {
        // The callback captures proceed because the message must outlive the asynchronous write.
        auto proceed = std::make_shared<http::response<http::empty_body>>(http::status::continue_, 11);
        stream.expires_at(started + std::chrono::milliseconds(server.limits.headerMs + server.limits.bodyMs));
        return http::async_write(stream, *proceed,
                                 [self = shared_from_this(), proceed](beast::error_code w, std::size_t) {
                                     if (w || self->state == State::Closed)
                                         return self->close();
                                     self->readBody();
                                 });
    }
    readBody();
}

void HttpConnection::readBody() {
    // The body's deadline runs from the end of the headers, not from its last byte.
    stream.expires_after(std::chrono::milliseconds(server.limits.bodyMs));
    http::async_read(stream, buffer, *parser,
                     [self = shared_from_this()](beast::error_code e, std::size_t) { self->onBody(e); });
}

void HttpConnection::onBody(beast::error_code e) {
    if (state == State::Closed)
        return;
    if (e == http::error::body_limit)
        return answerNow(413, "the replay is larger than 1 MiB", true);
    if (e == beast::error::timeout)
        return answerNow(408, "the body did not arrive in time", true);
    if (e)
        return close();
    // Only the body is moved out; the parser stays, since send still asks it whether the message
    // was complete and whether the client wants the connection kept.
    request->body = std::move(parser->get().body());
    dispatch();
}

void HttpConnection::dispatch() {
    state = State::Working;
    // No stream deadline runs while the route works; send sets a new one for the write.
    stream.expires_never();
    server.runRoute(lane, route->pool, [self = shared_from_this()] {
        auto res = std::make_shared<HttpResponse>();
        try {
            self->route->handle(*self->request, *res);
            if (res->status < 0) {
                res->status = 500;
                res->set_content(jsonError("the route gave no answer"), "application/json");
            }
        } catch (const std::exception&) {
            // A store call threw: the database is away or busy, and may be back in a moment.
            *res = HttpResponse();
            res->status = 503;
            res->set_content(jsonError("the board cannot reach its database"), "application/json");
            res->set_header("Retry-After", "5");
        }
        // The handler may run on another thread, so the answer goes back to the stream's executor,
        // where the socket and state are used. The body has been read in full by now, hence false
        // for closeAfter.
        net::post(self->stream.get_executor(), [self, res] { self->send(res, false); });
    });
}

void HttpConnection::answerNow(int status, const std::string& message, bool closeAfter) {
    if (!request) {
        // Refused before its headers were whole: log what little is known.
        request = std::make_shared<HttpRequest>();
        request->remote_addr = address;
        if (parser) {
            request->method = std::string(parser->get().method_string());
            request->target = request->path = std::string(parser->get().target());
        }
    }
    auto res = std::make_shared<HttpResponse>();
    res->status = status;
    res->set_content(jsonError(message), "application/json");
    send(res, closeAfter);
}

void HttpConnection::send(std::shared_ptr<HttpResponse> res, bool closeAfter) {
    if (state == State::Closed)
        return;
    state = State::Writing;
    const bool head = request && request->method == "HEAD";
    // Done before the headers are copied and the length is taken, since a range changes the
    // status, the headers and the body.
    if (request && (request->method == "GET" || head))
        ByteRanges::apply(*request, *res);
    addCommonHeaders(*res);
    // Reuse needs a fully read message: leftover body bytes would otherwise be parsed as the next
    // request. The client's own wish, a stopping server and the caller's closeAfter can each rule
    // it out too.
    const bool keepAlive =
        !closeAfter && !server.stopping() && parser && parser->is_done() && parser->get().keep_alive();

    auto out = std::make_shared<http::response<http::string_body>>();
    out->version(11);
    out->result(static_cast<unsigned>(res->status));
    for (const auto& h : res->headers)
        out->set(h.first, h.second);
    // Taken before the body is moved out below, because both the HEAD length and the observer need
    // it.
    const std::size_t bytes = res->body.size();
    // A 304 stands for the body the client holds: it carries no length of its own, which a
    // cache could take for that body's.
    if (res->status == 304)
        ;
    else if (head)
        out->content_length(bytes);
    else {
        out->body() = std::move(res->body);
        out->prepare_payload();
    }
    out->keep_alive(keepAlive);

    if (server.observer) {
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
        // Called before the write starts, so ms covers reading and handling but not the sending.
        // The pointers refer to this connection's own members, which awaitRequest later clears.
        server.observer({request.get(), &routeLabel, res->status, head ? 0 : bytes, ms});
    }
    stream.expires_after(std::chrono::milliseconds(server.limits.writeMs));
    http::async_write(stream, *out,
                      [self = shared_from_this(), out, keepAlive](beast::error_code e, std::size_t) {
                          if (e)
                              return self->close();
                          // Asked again because the server may have begun stopping during the
                          // write, after the keep-alive header was settled.
                          if (!keepAlive || self->server.stopping())
                              return self->lingerThenClose();
                          self->awaitRequest();
                      });
}
