// HttpServer: one listening address served on a few I/O threads (Boost.Asio), every connection a
// small state machine (HttpConnection) rather than a thread, every route run on a worker pool so
// no wait inside a route blocks reading or writing. Owned by BoardServer (the API and the
// metrics each have one). start() binds, run() serves until stop(); stop() closes idle and
// slow connections at once and lets answers being made finish, for at most limits.shutdownMs.
#pragma once

#include "board/net/HttpLimits.h"
#include "board/net/HttpRouter.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/thread_pool.hpp>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

class HttpConnection;

class HttpServer {
  public:
    // What a finished request reports, for the log and the metrics: the route's label ("" when
    // none matched), the answer's status and body bytes, and the time from its first byte.
    struct Answered {
        const HttpRequest* request;
        const std::string* route;
        int status;
        std::size_t bytes;
        double ms;
    };
    using Observer = std::function<void(const Answered&)>;

    // router: owned by the caller and filled before start(); observer may be empty.
    HttpServer(const HttpLimits& limits, const HttpRouter& router, Observer observer);
    ~HttpServer();

    // Binds host:port (port 0: the system picks; port() says which); false with a reason.
    bool start(const std::string& host, int port, std::string& error);
    int port() const { return boundPort; }
    // Serves on this thread and limits.ioThreads - 1 more until stop() and the drain end.
    void run();
    // Safe from any thread and from a route; only the first call counts.
    void stop();

    int openConnections() const { return open.load(); }

  private:
    friend class HttpConnection;
    void accept();
    bool admitConnection(const std::string& address);
    void releaseConnection(HttpConnection* c, const std::string& address);
    void add(const std::shared_ptr<HttpConnection>& c);
    // Taken under the lock and let go outside it: the last reference to a connection may be
    // one of these, and its destructor takes the lock to leave the registry.
    std::vector<std::shared_ptr<HttpConnection>> aliveConnections();
    // Ends the shutdown's wait once no connection is left.
    void endWaitIfDone();
    // Posts work to the pool for the route, keeping the I/O context alive until it is done.
    // lane: the connection's context, whose own quick pool runs its quick routes.
    void runRoute(std::size_t lane, HttpRouter::Pool pool, std::function<void()> work);
    static std::vector<std::unique_ptr<boost::asio::thread_pool>> makePools(std::size_t lanes, int threads);
    static std::vector<std::unique_ptr<boost::asio::io_context>> makeContexts(int count);
    void stopContexts();
    bool stopping() const { return stopRequested.load(); }

    HttpLimits limits;
    const HttpRouter& router;
    Observer observer;
    // One context per I/O thread, each connection on one of them: threads sharing a context
    // spend their time handing it to each other. The first also holds the acceptor and timer.
    std::vector<std::unique_ptr<boost::asio::io_context>> contexts;
    std::size_t nextContext = 0; // where the next connection goes; the acceptor's strand only
    // The acceptor and the shutdown timer are touched only here.
    boost::asio::strand<boost::asio::io_context::executor_type> control;
    boost::asio::ip::tcp::acceptor acceptor;
    boost::asio::steady_timer shutdownTimer;
    boost::asio::steady_timer acceptRetry; // after an accept failed (no descriptor left)
    // Quick routes run on their connection's context's own pool: one pool shared by every I/O
    // thread spends more on waking its threads than on the routes.
    std::vector<std::unique_ptr<boost::asio::thread_pool>> quickPools;
    boost::asio::thread_pool slowPool;
    std::vector<boost::asio::executor_work_guard<boost::asio::io_context::executor_type>> keepRunning;
    std::atomic<bool> stopRequested{false};
    std::atomic<int> open{0};
    std::mutex connectionsLock;                                           // guards the two below
    std::unordered_map<std::string, int> perAddress;                      // open connections per peer address
    std::map<HttpConnection*, std::weak_ptr<HttpConnection>> connections; // alive; each removes itself
    int boundPort = 0;
};
