// BoardServer: one board process's HTTP side: the routes, one log line per request, and the
// verifier processes' pool. Owned by the program (or a test); start() binds, run() serves until stop(),
// which lets answers in flight (verifications included) finish before it returns.
#pragma once

#include "board/BoardConfig.h"
#include "board/http/PageRoutes.h"
#include "board/http/ReadRoutes.h"
#include "board/http/UploadRoute.h"
#include "board/store/BoardStore.h"
#include "board/verify/VerifyWorker.h"

#include <httplib.h>

#include <cstdio>
#include <memory>

class BoardServer {
public:
    // store: owned by the caller, outlives the server. log: where request lines and the causes of
    // failed requests go (null: none).
    BoardServer(const BoardConfig& config, BoardStore& store, std::FILE* log = stderr);
    ~BoardServer();

    // Binds the address; false with a reason when it cannot. With port 0, port() says which.
    bool start(std::string& error);
    int port() const { return boundPort; }
    // Serves until stop(); then lets in-flight requests end and the verifier finish its job.
    void run();
    // Safe from any thread, once.
    void stop();

    // The routes, for callers that drive them without a network (the fuzzer).
    UploadRoute& uploads() { return *upload; }
    // Null when this process verifies nothing.
    VerifyWorker* verifier() { return worker.get(); }

private:
    void addRoutes();
    void logLine(const httplib::Request& req, const httplib::Response& res);
    // The answer to a request whose route threw, and a log line naming the cause.
    void answerFailure(const httplib::Request& req, httplib::Response& res, std::exception_ptr thrown);

    BoardConfig config;
    BoardStore& store;
    std::FILE* log;
    httplib::Server http;
    std::unique_ptr<VerifyWorker> worker; // null when this process verifies nothing
    std::unique_ptr<UploadRoute> upload;
    std::unique_ptr<ReadRoutes> reads;
    std::unique_ptr<PageRoutes> pages;
    int boundPort = 0;
    int listenSocket = -1; // owned by the library's server; kept to raise its backlog
};
