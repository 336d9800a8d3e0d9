// BoardServer: one board process's HTTP side: the routes on an HttpServer, one log line per
// request, the metrics on an address of their own, and the verifier processes' pool. Owned by the
// program (or a test); start() binds, run() serves until stop(), which closes idle and slow
// connections at once and lets answers being made (verifications included) finish, within the
// shutdown grace.
#pragma once

#include "board/BoardConfig.h"
#include "board/http/PageRoutes.h"
#include "board/http/ReadRoutes.h"
#include "board/http/RequestLog.h"
#include "board/http/UploadRoute.h"
#include "board/metrics/BoardMetrics.h"
#include "board/net/HttpServer.h"
#include "board/store/BoardStore.h"
#include "board/verify/VerifyWorker.h"

#include <cstdio>
#include <exception>
#include <memory>
#include <thread>

class BoardServer {
  public:
    // store: owned by the caller, outlives the server. log: where request lines and the causes of
    // failed requests go (null: none) unless config.logFile names a file.
    BoardServer(const BoardConfig& config, BoardStore& store, std::FILE* log = stderr);
    ~BoardServer();

    // Binds the addresses; false with a reason when the API's cannot be had (metrics that cannot
    // be had are reported on standard error and left off). With port 0, port() says which.
    bool start(std::string& error);
    int port() const { return api->port(); }
    int metricsPort() const { return metrics ? metrics->port() : -1; }
    // Serves until stop(); then lets in-flight requests end and the verifier finish its job.
    void run();
    // Safe from any thread, once.
    void stop();
    // SIGHUP: the log file again by its name; false with the reason.
    bool reopenLog(std::string& error) { return log.reopen(error); }

    // The routes, for callers that drive them without a network (the fuzzer).
    UploadRoute& uploads() { return *upload; }
    // Null when this process verifies nothing.
    VerifyWorker* verifier() { return worker.get(); }

  private:
    void addRoutes();
    void answered(const HttpServer::Answered& a);
    // Routes whose failure is answered by what failed (the database: 503; else 500) and logged.
    HttpRouter::Handler guarded(HttpRouter::Handler handle);
    HttpRouter::Admit guardedAdmit(HttpRouter::Admit admit);
    // The answer to a request whose route threw, and a log line naming the cause.
    void answerFailure(const HttpRequest& req, HttpResponse& res, std::exception_ptr thrown);

    BoardConfig config;
    BoardStore& store;
    RequestLog log;
    BoardMetrics counters;
    std::unique_ptr<VerifyWorker> worker; // null when this process verifies nothing
    std::unique_ptr<UploadRoute> upload;
    std::unique_ptr<ReadRoutes> reads;
    std::unique_ptr<PageRoutes> pages;
    HttpRouter apiRoutes, metricsRoutes;
    std::unique_ptr<HttpServer> api;
    std::unique_ptr<HttpServer> metrics; // null when off or its address could not be had
    std::thread metricsThread;
};
