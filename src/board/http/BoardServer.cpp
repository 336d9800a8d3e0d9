#include "board/http/BoardServer.h"

#include "board/http/JsonReply.h"

#include <filesystem>

BoardServer::BoardServer(const BoardConfig& c, BoardStore& s, std::FILE* logTo) : config(c), store(s), log(logTo) {
    if (config.verifyWorkers > 0) {
        worker = std::make_unique<VerifyWorker>(store, config.gameData, config.leaseMs);
        worker->onVerdict = [this](bool accepted, double seconds) { counters.verification(accepted, seconds); };
    }
    upload = std::make_unique<UploadRoute>(config, store, worker.get());
    pages = std::make_unique<PageRoutes>(config.pageDir, (std::filesystem::path(config.gameData) / "images").string(),
                                         config.webRoot);
    reads = std::make_unique<ReadRoutes>(store, pages->hasWebRoot());
    addRoutes();
    api = std::make_unique<HttpServer>(config.http, apiRoutes, [this](const HttpServer::Answered& a) { answered(a); });
}

BoardServer::~BoardServer() {
    stop();
    if (metricsThread.joinable()) metricsThread.join();
    if (worker) worker->stop();
}

void BoardServer::addRoutes() {
    using R = const HttpRequest&;
    using W = HttpResponse&;
    HttpRouter& r = apiRoutes;
    r.post("/api/v1/replays", "replays", [this](R q, W s) { upload->handleAdmitted(q, s); },
           [this](R q, W s) { return upload->admit(q, s); }, HttpRouter::Pool::Slow);
    r.get(R"(/api/v1/boards/([^/]+))", "boards", [this](R q, W s) { reads->board(q, s); });
    r.get(R"(/api/v1/players/(.+))", "players", [this](R q, W s) { reads->player(q, s); });
    r.get(R"(/api/v1/entries/([^/]+))", "entries", [this](R q, W s) { reads->entry(q, s); });
    r.get(R"(/api/v1/replays/([^/]+))", "replay", [this](R q, W s) { reads->replay(q, s); });
    r.get("/healthz", "healthz", [this](R q, W s) { reads->health(q, s); });
    r.get("/", "index", [this](R q, W s) { pages->index(q, s); });
    r.get(R"(/board/(.+))", "board-files", [this](R q, W s) { pages->pageFile(q, s); });
    r.get(R"(/art/(.+))", "art", [this](R q, W s) { pages->art(q, s); });
    r.get("/play", "play", [this](R q, W s) { pages->play(q, s); });
    r.get(R"(/watch/([0-9]+))", "watch", [this](R q, W s) { pages->watch(q, s); });
    r.get(R"(/web/(.+))", "web", [this](R q, W s) { pages->webFile(q, s); });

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

void BoardServer::answered(const HttpServer::Answered& a) {
    counters.request(*a.route, a.status, a.ms);
    log.line(a.request->remote_addr, a.request->method, a.request->path, a.status, a.bytes, a.ms);
}

bool BoardServer::start(std::string& error) {
    if (!config.logFile.empty() && !log.open(config.logFile, error)) return false;
    if (!api->start(config.host, config.port, error)) return false;
    if (config.metricsPort >= 0) {
        HttpLimits small = config.http;
        small.maxConnections = 64;
        small.ioThreads = small.quickThreads = small.slowThreads = 1;
        metrics = std::make_unique<HttpServer>(small, metricsRoutes, nullptr);
        std::string why;
        if (metrics->start(config.metricsHost, config.metricsPort, why)) {
            metricsThread = std::thread([this] { metrics->run(); });
        } else {
            std::fprintf(stderr, "kavoryn-board: no metrics: %s\n", why.c_str());
            metrics.reset();
        }
    }
    if (worker) worker->start();
    return true;
}

void BoardServer::run() {
    api->run();
    // Every answer has gone out (or the grace ran out); the verifier finishes the job in hand.
    if (worker) worker->stop();
}

void BoardServer::stop() {
    // Submissions waiting on a verdict give up a little before the grace ends, so they are
    // answered (503, still queued) rather than cut off.
    upload->stopWaiting(std::max<std::int64_t>(0, config.http.shutdownMs - 1500));
    api->stop();
    if (metrics) metrics->stop();
}
