#include "board/http/BoardServer.h"

#include "board/http/JsonReply.h"

#include <chrono>
#include <sys/socket.h>
#include <filesystem>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kListenBacklog = 1024;
thread_local Clock::time_point requestStart; // set as each request is routed, read by its log line

// Anything outside printable ASCII is written as \xNN: a path cannot forge or break a log line.
std::string loggable(const std::string& text) {
    std::string out;
    for (unsigned char c : text) {
        if (c >= 0x20 && c < 0x7F && c != '\\') { out += static_cast<char>(c); continue; }
        char hex[5];
        std::snprintf(hex, sizeof hex, "\\x%02x", c);
        out += hex;
    }
    return out;
}

} // namespace

BoardServer::BoardServer(const BoardConfig& c, BoardStore& s, std::FILE* logTo) : config(c), store(s), log(logTo) {
    if (config.verifyWorkers > 0)
        worker = std::make_unique<VerifyWorker>(store, VerifyWorker::Settings{config.verifierProgram, config.gameData,
                                                                              config.verifyWorkers, config.leaseMs,
                                                                              config.verifyAttempts});
    upload = std::make_unique<UploadRoute>(config, store, worker.get());
    pages = std::make_unique<PageRoutes>(config.pageDir, (std::filesystem::path(config.gameData) / "images").string(),
                                         config.webRoot);
    reads = std::make_unique<ReadRoutes>(store, pages->hasWebRoot());
    addRoutes();
}

BoardServer::~BoardServer() {
    stop();
    if (worker) worker->stop();
}

void BoardServer::addRoutes() {
    const int threads = config.httpThreads;
    http.new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<std::size_t>(threads)); };
    http.set_payload_max_length(BoardConfig::kMaxBody);
    http.set_keep_alive_max_count(10000);
    // Headers and body go out as two writes: without this, Nagle and delayed ACKs add 40 ms.
    http.set_tcp_nodelay(true);
    http.set_read_timeout(10, 0);
    http.set_pre_routing_handler([](const httplib::Request&, httplib::Response&) {
        requestStart = Clock::now();
        return httplib::Server::HandlerResponse::Unhandled;
    });
    http.set_logger([this](const httplib::Request& req, const httplib::Response& res) { logLine(req, res); });
    http.set_error_handler([](const httplib::Request&, httplib::Response& res) {
        if (!res.body.empty()) return;
        const char* what = res.status == 413 ? "the replay is larger than 1 MiB"
                         : res.status == 404 ? "not found" : "the request could not be read";
        JsonReply::error(res, res.status, what);
    });
    http.set_exception_handler([this](const httplib::Request& req, httplib::Response& res, std::exception_ptr thrown) {
        answerFailure(req, res, thrown);
    });

    using R = const httplib::Request&;
    using W = httplib::Response&;
    http.Post("/api/v1/replays", [this](R q, W s) { upload->handle(q, s); });
    http.Get(R"(/api/v1/boards/([^/]+))", [this](R q, W s) { reads->board(q, s); });
    http.Get(R"(/api/v1/players/(.+))", [this](R q, W s) { reads->player(q, s); });
    http.Get(R"(/api/v1/entries/([^/]+))", [this](R q, W s) { reads->entry(q, s); });
    http.Get(R"(/api/v1/replays/([^/]+))", [this](R q, W s) { reads->replay(q, s); });
    http.Get("/healthz", [this](R q, W s) { reads->health(q, s); });
    http.Get("/", [this](R q, W s) { pages->index(q, s); });
    http.Get(R"(/board/(.+))", [this](R q, W s) { pages->pageFile(q, s); });
    http.Get(R"(/art/(.+))", [this](R q, W s) { pages->art(q, s); });
    http.Get("/play", [this](R q, W s) { pages->play(q, s); });
    http.Get(R"(/watch/([0-9]+))", [this](R q, W s) { pages->watch(q, s); });
    http.Get(R"(/web/(.+))", [this](R q, W s) { pages->webFile(q, s); });
}

// A database's failure may pass (a restart, a full disk freed): 503, come back later. Anything
// else is a fault of the board's own: 500. The request's log line gives only the status, so the
// cause gets a line of its own.
void BoardServer::answerFailure(const httplib::Request& req, httplib::Response& res, std::exception_ptr thrown) {
    bool database = false;
    std::string cause = "an exception of no known type";
    try {
        std::rethrow_exception(thrown);
    } catch (const StoreError& e) {
        database = true;
        cause = e.what();
    } catch (const std::exception& e) {
        cause = e.what();
    } catch (...) {
    }
    if (log) {
        std::fprintf(log, "%s %s failed: %s: %s\n", loggable(req.method).c_str(), loggable(req.path).c_str(),
                     database ? "the database" : "the board", loggable(cause).c_str());
        std::fflush(log);
    }
    if (database) {
        JsonReply::error(res, 503, "the board cannot reach its database");
        res.set_header("Retry-After", "5");
    } else {
        JsonReply::error(res, 500, "the board failed to answer; its log says why");
    }
}

void BoardServer::logLine(const httplib::Request& req, const httplib::Response& res) {
    if (!log) return;
    // A request refused before routing (too large, unreadable) was never timed: "-" ms.
    char ms[32] = "-";
    if (requestStart != Clock::time_point())
        std::snprintf(ms, sizeof ms, "%.1f", std::chrono::duration<double, std::milli>(Clock::now() - requestStart).count());
    requestStart = Clock::time_point();
    // The path only: headers (the key among them) and bodies never reach the log.
    std::fprintf(log, "%s %s %d %s ms\n", loggable(req.method).c_str(), loggable(req.path).c_str(), res.status, ms);
    std::fflush(log);
}

bool BoardServer::start(std::string& error) {
    // The library listens with a backlog of 5: a burst of new connections would wait on SYN
    // retries for a second or more. Listening again on the bound socket raises the backlog.
    // SO_REUSEADDR and not the library's SO_REUSEPORT: a second board on a taken port fails to
    // start instead of silently sharing its connections.
    http.set_socket_options([this](int s) {
        int yes = 1;
        setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        listenSocket = s;
    });
    if (config.port == 0) {
        boundPort = http.bind_to_any_port(config.host);
        if (boundPort <= 0) {
            error = "cannot listen on " + config.host;
            return false;
        }
    } else {
        if (!http.bind_to_port(config.host, config.port)) {
            error = "cannot listen on " + config.host + ":" + std::to_string(config.port);
            return false;
        }
        boundPort = config.port;
    }
    if (listenSocket >= 0) ::listen(listenSocket, kListenBacklog);
    if (worker) worker->start();
    return true;
}

void BoardServer::run() {
    http.listen_after_bind();
    // Every request thread has answered by now; the verifier finishes the job in hand.
    if (worker) worker->stop();
}

void BoardServer::stop() { http.stop(); }
