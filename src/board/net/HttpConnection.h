// HttpConnection: one client connection, read and answered one request at a time in the order
// sent (so pipelined requests are answered in order), kept alive between requests. Owned by
// itself (shared_ptr held by whichever asynchronous step is pending); runs on its own strand.
// Every wait has a deadline that the client's trickle cannot push back: the first byte of a
// request within limits.idleMs, its headers limits.headerMs after that, its body limits.bodyMs
// after the headers.
#pragma once

#include "board/net/HttpServer.h"

#include <boost/asio/strand.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/string_body.hpp>

#include <chrono>
#include <memory>
#include <optional>

class HttpConnection : public std::enable_shared_from_this<HttpConnection> {
  public:
    // server: outlives every connection (it waits for them all before run() returns).
    // lane: which of the server's contexts the socket runs on.
    HttpConnection(HttpServer& server, std::size_t lane, boost::asio::ip::tcp::socket socket,
                   std::string address);
    ~HttpConnection();

    void start();
    // From any thread: closes the connection now unless an answer is being made or sent, which
    // then ends the connection once sent.
    void closeGently();
    // Only once nothing else runs on the connection (the server's last clean-up).
    void closeNow() { close(); }

  private:
    enum class State { Waiting, Reading, Working, Writing, Closing, Closed };
    using Parser = boost::beast::http::request_parser<boost::beast::http::string_body>;

    void awaitRequest();
    void readHeader();
    void onHeader(boost::beast::error_code e);
    void readBody();
    void onBody(boost::beast::error_code e);
    void dispatch();
    // An answer made by the server itself, before or instead of a route; the connection ends
    // after it when the body was never read.
    void answerNow(int status, const std::string& message, bool close);
    void send(std::shared_ptr<HttpResponse> res, bool close);
    void close();
    // Stops writing, reads and drops what the client still sends for a moment, then closes.
    void lingerThenClose();
    void drain();
    // Moves what the parser read into `request`; false when the target does not decode.
    bool takeHeaders();

    HttpServer& server;
    std::size_t lane;
    boost::beast::tcp_stream stream;
    boost::beast::flat_buffer buffer;
    std::optional<Parser> parser;
    std::shared_ptr<HttpRequest> request; // the request being served
    const HttpRouter::Route* route = nullptr;
    std::string address;
    std::string routeLabel;
    State state = State::Waiting;
    std::chrono::steady_clock::time_point started; // the request's first byte
    std::size_t drained = 0;                       // bytes dropped while closing
};
