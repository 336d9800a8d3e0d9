/*
 * Accepts connections, spreads them in turn over one I/O context per thread, and runs their routes
 * on worker pools. Accepting, its retry and the shutdown all run on the control strand, so they
 * need no lock among themselves; the connection registry and the counts per address are reached
 * from other threads too and sit behind connectionsLock. start() must succeed before run(), and
 * stop() only posts the closing work, which run() then carries out until no connection is left or
 * the grace runs out.
 */
#include "board/net/HttpServer.h"

#include "board/net/HttpConnection.h"

#include <boost/asio/post.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/write.hpp>

#include <thread>
#include <vector>

namespace net = boost::asio;
using tcp = net::ip::tcp;

namespace {
constexpr int kListenBacklog = 1024;
constexpr int kAcceptRetryMs = 50;
// Said to a connection over the limits, without reading a byte of it.
constexpr char kTooMany[] = "HTTP/1.1 503 Service Unavailable\r\nContent-Type: application/json\r\n"
                            "Retry-After: 5\r\nConnection: close\r\nContent-Length: 45\r\n\r\n"
                            "{\"error\":\"too many connections; try again\"}\r\n";
} // namespace

// Members are built in the order the header declares them: contexts has to exist before control
// takes a strand on its first one and before quickPools is sized by their number.
HttpServer::HttpServer(const HttpLimits& l, const HttpRouter& r, Observer o)
    : limits(l), router(r), observer(std::move(o)), contexts(makeContexts(l.ioThreads)),
      control(net::make_strand(*contexts.front())), acceptor(control), shutdownTimer(control),
      acceptRetry(control), quickPools(makePools(contexts.size(), l.quickThreads)),
      slowPool(static_cast<std::size_t>(std::max(1, l.slowThreads))) {}

HttpServer::~HttpServer() {
    stop();
    // Routes may still be running after a cut-off shutdown; joining waits for them, so none
    // touches the server or its connections after this.
    for (auto& p : quickPools)
        p->join();
    slowPool.join();
    // Connections cut off when the grace ran out still hold sockets and report here when they
    // go: end them now, while what they report to is still here.
    std::vector<std::shared_ptr<HttpConnection>> left = aliveConnections();
    for (auto& c : left)
        c->closeNow();
    left.clear();
    // Stopped contexts may still hold queued handlers that keep connections alive. Running them
    // once more lets those finish and let go. The first context goes first: if run() was never
    // called, stop()'s closing work waits there, and it drops the guards that would keep the other
    // contexts running forever.
    for (auto& context : contexts) {
        context->restart();
        context->run();
    }
}

std::vector<std::unique_ptr<net::io_context>> HttpServer::makeContexts(int count) {
    std::vector<std::unique_ptr<net::io_context>> made;
    for (int i = 0; i < std::max(1, count); ++i)
        made.push_back(std::make_unique<net::io_context>(1));
    return made;
}

std::vector<std::unique_ptr<net::thread_pool>> HttpServer::makePools(std::size_t lanes, int threads) {
    std::vector<std::unique_ptr<net::thread_pool>> made;
    // The threads are divided among the lanes, rounded down but at least one each: 10 over 4 lanes
    // gives 2 each, 2 over 4 gives 1 each.
    const std::size_t each = std::max<std::size_t>(1, static_cast<std::size_t>(std::max(1, threads)) / lanes);
    for (std::size_t i = 0; i < lanes; ++i)
        made.push_back(std::make_unique<net::thread_pool>(each));
    return made;
}

void HttpServer::stopContexts() {
    for (auto& context : contexts)
        context->stop();
}

bool HttpServer::start(const std::string& host, int port, std::string& error) {
    boost::system::error_code e;
    const net::ip::address address = net::ip::make_address(host, e);
    if (e) {
        error = "cannot listen on " + host + ": not an IP address";
        return false;
    }
    const tcp::endpoint at(address, static_cast<unsigned short>(port));
    // SO_REUSEADDR and never SO_REUSEPORT: a second board on a taken port fails to start instead
    // of silently sharing its connections.
    if (!acceptor.open(at.protocol(), e) && !acceptor.set_option(tcp::acceptor::reuse_address(true), e) &&
        !acceptor.bind(at, e) && !acceptor.listen(kListenBacklog, e)) {
        boundPort = acceptor.local_endpoint().port();
        // Without a guard, a context that has no connection yet would run out of work and its
        // run() would return at once.
        for (auto& context : contexts)
            keepRunning.push_back(net::make_work_guard(*context));
        accept();
        return true;
    }
    // The chain above ends at the first step that fails, so e still holds that step's reason.
    error = "cannot listen on " + host + ":" + std::to_string(port) + ": " + e.message();
    return false;
}

void HttpServer::accept() {
    // The lane is picked before anyone connects, because the new socket is created on that
    // context's strand.
    const std::size_t lane = nextContext++ % contexts.size();
    acceptor.async_accept(
        net::make_strand(*contexts[lane]), [this, lane](boost::system::error_code e, tcp::socket socket) {
            if (e == net::error::operation_aborted || !acceptor.is_open())
                return;
            if (!e) {
                boost::system::error_code ignored;
                socket.set_option(tcp::no_delay(true), ignored);
                // This overwrites the result of set_option, so only a peer whose address can no
                // longer be read is refused below, not one whose socket kept its delay.
                const tcp::endpoint peer = socket.remote_endpoint(ignored);
                // An IPv4 client reaching an IPv6 socket appears as a mapped address; unwrapping
                // it gives the client the same name, and so the same count, either way.
                std::string address = peer.address().is_v6() && peer.address().to_v6().is_v4_mapped()
                                          ? peer.address().to_v6().to_v4().to_string()
                                          : peer.address().to_string();
                if (!ignored && admitConnection(address)) {
                    auto connection =
                        std::make_shared<HttpConnection>(*this, lane, std::move(socket), std::move(address));
                    add(connection);
                    connection->start();
                } else {
                    // Never blocks: what the socket's buffer does not take is not sent.
                    socket.non_blocking(true, ignored);
                    // One less than the array's size leaves out the terminating zero.
                    socket.write_some(net::buffer(kTooMany, sizeof kTooMany - 1), ignored);
                    socket.close(ignored);
                }
            }
            if (!e)
                return accept();
            // Out of descriptors or memory: trying again at once would spin; a moment later
            // some connection may have closed.
            acceptRetry.expires_after(std::chrono::milliseconds(kAcceptRetryMs));
            acceptRetry.async_wait([this](boost::system::error_code w) {
                if (!w && acceptor.is_open())
                    accept();
            });
        });
}

bool HttpServer::admitConnection(const std::string& address) {
    std::lock_guard<std::mutex> hold(connectionsLock);
    // Checked and counted under one lock, because connections on other threads lower the same
    // counts. Each true must be matched by one releaseConnection with the same address.
    if (stopping() || open.load() >= limits.maxConnections)
        return false;
    int& fromThere = perAddress[address];
    if (fromThere >= limits.maxConnectionsPerAddress) {
        // The lookup above adds a zero entry for a new address; when the limit lets nobody in, it
        // is removed again so refused addresses do not pile up.
        if (fromThere == 0)
            perAddress.erase(address);
        return false;
    }
    ++fromThere;
    ++open;
    return true;
}

std::vector<std::shared_ptr<HttpConnection>> HttpServer::aliveConnections() {
    std::vector<std::shared_ptr<HttpConnection>> alive;
    std::lock_guard<std::mutex> hold(connectionsLock);
    for (auto& c : connections)
        if (auto one = c.second.lock())
            alive.push_back(std::move(one));
    return alive;
}

void HttpServer::add(const std::shared_ptr<HttpConnection>& c) {
    std::lock_guard<std::mutex> hold(connectionsLock);
    connections.emplace(c.get(), c);
}

void HttpServer::releaseConnection(HttpConnection* c, const std::string& address) {
    {
        std::lock_guard<std::mutex> hold(connectionsLock);
        connections.erase(c);
        auto found = perAddress.find(address);
        if (found != perAddress.end() && --found->second <= 0)
            perAddress.erase(found);
        --open;
    }
    // The timer belongs to the control strand, so the check is posted there rather than made on
    // the releasing thread.
    if (stopping())
        net::post(control, [this] { endWaitIfDone(); });
}

void HttpServer::endWaitIfDone() {
    if (open.load() == 0)
        shutdownTimer.cancel();
}

void HttpServer::runRoute(std::size_t lane, HttpRouter::Pool pool, std::function<void()> work) {
    // The guard keeps run() from returning while a route still works on an answer.
    auto guard = std::make_shared<net::executor_work_guard<net::io_context::executor_type>>(
        contexts[lane]->get_executor());
    net::post(pool == HttpRouter::Pool::Slow ? slowPool : *quickPools[lane],
              [guard, work = std::move(work)] { work(); });
}

void HttpServer::run() {
    std::vector<std::thread> more;
    // Context 0 runs on the caller's thread, so only the others get a thread of their own; with
    // one context none is started.
    for (int i = 1; i < static_cast<int>(contexts.size()); ++i)
        more.emplace_back([this, i] { contexts[static_cast<std::size_t>(i)]->run(); });
    contexts.front()->run();
    for (std::thread& t : more)
        t.join();
}

void HttpServer::stop() {
    if (stopRequested.exchange(true))
        return;
    // Accept handlers run on this strand too, so no connection can be added between closing the
    // acceptor and walking the live ones.
    net::post(control, [this] {
        boost::system::error_code ignored;
        acceptor.close(ignored);
        acceptRetry.cancel();
        for (auto& c : aliveConnections())
            c->closeGently();
        keepRunning.clear();
        // Work that outlasts the grace is cut off: run() returns and the process may exit.
        shutdownTimer.expires_after(std::chrono::milliseconds(limits.shutdownMs));
        shutdownTimer.async_wait([this](boost::system::error_code e) {
            if (!e)
                stopContexts();
        });
        // Has to follow async_wait, since cancel() only ends a wait already begun. With no
        // connection open, no later release would come to end it.
        endWaitIfDone();
    });
}
