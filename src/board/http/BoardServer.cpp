/*
 * Wires one board process together and runs it. The constructor builds the verifier pool, the
 * route objects, the routing tables and the API server; start() binds and launches, run() blocks
 * on the API, and stop() makes run() return. A request passes through its route's wrapper, which
 * turns an exception into a 503 or 500, and answered() then counts and logs it. Metrics have their
 * own router, server and thread, so a scrape does not share the API's connections.
 */
#include "board/http/BoardServer.h"

#include "board/http/JsonReply.h"
#include "board/store/StoreError.h"

#include <exception>
#include <filesystem>

BoardServer::BoardServer(const BoardConfig& c, BoardStore& s, std::FILE* logTo)
    : config(c), store(s), log(logTo) {
    // With no verify workers the pointer stays null, and every later use of it here is behind a
    // check.
    if (config.verifyWorkers > 0) {
        worker = std::make_unique<VerifyWorker>(
            store, VerifyWorker::Settings{config.verifierProgram, config.gameData, config.verifyWorkers,
                                          config.leaseMs, config.verifyAttempts});
        worker->onVerdict = [this](bool accepted, double seconds) {
            counters.verification(accepted, seconds);
        };
    }
    // The route borrows the pool's raw pointer, null included. worker is declared before upload,
    // so it is destroyed after it.
    upload = std::make_unique<UploadRoute>(config, store, worker.get());
    pages = std::make_unique<PageRoutes>(
        config.pageDir, (std::filesystem::path(config.gameData) / "images").string(), config.webRoot);
    // pages has to exist by now: reads is told whether there is a browser build to watch replays
    // in.
    reads = std::make_unique<ReadRoutes>(store, pages->hasWebRoot());
    // The handlers reach upload, reads, pages and api through this when a request comes, so they
    // can be registered before api exists.
    addRoutes();
    api = std::make_unique<HttpServer>(config.http, apiRoutes,
                                       [this](const HttpServer::Answered& a) { answered(a); });
}

BoardServer::~BoardServer() {
    stop();
    // Destroying a thread that is still joinable ends the process, so it is joined once stop() has
    // told the metrics server to end.
    if (metricsThread.joinable())
        metricsThread.join();
    // run() stops the worker too; this covers a server that was started but never run.
    if (worker)
        worker->stop();
}

void BoardServer::addRoutes() {
    using R = const HttpRequest&;
    using W = HttpResponse&;
    HttpRouter& r = apiRoutes;
    r.post("/api/v1/replays", "replays", guarded([this](R q, W s) { upload->handleAdmitted(q, s); }),
           guardedAdmit([this](R q, W s) { return upload->admit(q, s); }), HttpRouter::Pool::Slow);
    r.get(R"(/api/v1/boards/([^/]+))", "boards", guarded([this](R q, W s) { reads->board(q, s); }));
    // (.+) rather than ([^/]+) lets the captured name contain a slash.
    r.get(R"(/api/v1/players/(.+))", "players", guarded([this](R q, W s) { reads->player(q, s); }));
    r.get(R"(/api/v1/entries/([^/]+))", "entries", guarded([this](R q, W s) { reads->entry(q, s); }));
    r.get(R"(/api/v1/replays/([^/]+))", "replay", guarded([this](R q, W s) { reads->replay(q, s); }));
    r.get("/healthz", "healthz", guarded([this](R q, W s) { reads->health(q, s); }));
    r.get("/", "index", guarded([this](R q, W s) { pages->index(q, s); }));
    r.get(R"(/board/(.+))", "board-files", guarded([this](R q, W s) { pages->pageFile(q, s); }));
    r.get(R"(/art/(.+))", "art", guarded([this](R q, W s) { pages->art(q, s); }));
    r.get("/play", "play", guarded([this](R q, W s) { pages->play(q, s); }));
    r.get(R"(/watch/([0-9]+))", "watch", guarded([this](R q, W s) { pages->watch(q, s); }));
    r.get(R"(/web/(.+))", "web", guarded([this](R q, W s) { pages->webFile(q, s); }));

    // Registered without guarded(): the one store call has its own catch, and a lost database
    // costs only the queue figure.
    metricsRoutes.get("/metrics", "metrics", [this](R, W s) {
        std::int64_t queued = -1;
        try {
            queued = store.queuedJobs();
        } catch (const std::exception&) {
            // The database is away: the page says so (-1) rather than failing the scrape.
        }
        s.status = 200;
        s.set_content(counters.text({api->openConnections(), queued, upload->hashesWaiting()}),
                      "text/plain; version=0.0.4; charset=utf-8");
    });
}

HttpRouter::Handler BoardServer::guarded(HttpRouter::Handler handle) {
    return [this, handle = std::move(handle)](const HttpRequest& req, HttpResponse& res) {
        try {
            handle(req, res);
        } catch (...) {
            answerFailure(req, res, std::current_exception());
        }
    };
}

HttpRouter::Admit BoardServer::guardedAdmit(HttpRouter::Admit admit) {
    return [this, admit = std::move(admit)](const HttpRequest& req, HttpResponse& res) {
        try {
            return admit(req, res);
        } catch (...) {
            answerFailure(req, res, std::current_exception());
            // The failure's answer is already in res, so the request is not admitted.
            return false;
        }
    };
}

// A database's failure may pass (a restart, a full disk freed): 503, come back later. Anything
// else is a fault of the board's own: 500. The request's log line gives only the status, so the
// cause gets a line of its own.
void BoardServer::answerFailure(const HttpRequest& req, HttpResponse& res, std::exception_ptr thrown) {
    bool database = false;
    std::string cause = "an exception of no known type";
    try {
        // Rethrown only to sort it by type. The first matching handler wins, so StoreError stands
        // ahead of std::exception; the last handler keeps the default cause.
        std::rethrow_exception(thrown);
    } catch (const StoreError& e) {
        database = true;
        cause = e.what();
    } catch (const std::exception& e) {
        cause = e.what();
    } catch (...) {
    }
    // The cause goes to the log alone; the client gets a fixed sentence.
    log.failure(req.method, req.path, std::string(database ? "the database: " : "the board: ") + cause);
    // Whatever the route had written before it threw is not part of the answer.
    res = HttpResponse();
    if (database) {
        JsonReply::error(res, 503, "the board cannot reach its database");
        res.set_header("Retry-After", "5");
    } else {
        JsonReply::error(res, 500, "the board failed to answer; its log says why");
    }
}

void BoardServer::answered(const HttpServer::Answered& a) {
    counters.request(*a.route, a.status, a.ms);
    log.line(a.request->remote_addr, a.request->method, a.request->path, a.status, a.bytes, a.ms);
}

bool BoardServer::start(std::string& error) {
    // An empty logFile leaves the log on the stream given to the constructor.
    if (!config.logFile.empty() && !log.open(config.logFile, error))
        return false;
    if (!api->start(config.host, config.port, error))
        return false;
    // A negative port turns metrics off.
    if (config.metricsPort >= 0) {
        HttpLimits small = config.http;
        small.maxConnections = 64;
        small.ioThreads = small.quickThreads = small.slowThreads = 1;
        // The null callback means scrapes are neither counted nor logged as requests.
        metrics = std::make_unique<HttpServer>(small, metricsRoutes, nullptr);
        std::string why;
        if (metrics->start(config.metricsHost, config.metricsPort, why)) {
            metricsThread = std::thread([this] { metrics->run(); });
        } else {
            std::fprintf(stderr, "kavoryn-board: no metrics: %s\n", why.c_str());
            // With metrics null again, metricsPort() gives -1 and stop() passes over it.
            metrics.reset();
        }
    }
    // Started last, so a failed bind returns without having launched the pool.
    if (worker)
        worker->start();
    return true;
}

void BoardServer::run() {
    api->run();
    // Every answer has gone out (or the grace ran out); the verifier finishes the job in hand.
    if (worker)
        worker->stop();
}

// With shutdownMs at 10000 the waiting submissions give up after 8500 ms; at 1000 the difference
// is negative and is held at 0. The verifier is left running here, because run() stops it only
// after the API has drained.
void BoardServer::stop() {
    // Submissions waiting on a verdict give up a little before the grace ends, so they are
    // answered (503, still queued) rather than cut off.
    upload->stopWaiting(std::max<std::int64_t>(0, config.http.shutdownMs - 1500));
    api->stop();
    if (metrics)
        metrics->stop();
}
