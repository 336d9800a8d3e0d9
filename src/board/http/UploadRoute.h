// UploadRoute: POST /api/v1/replays, from the request's headers and body to a verdict. Checks
// run cheapest first (size, rate, headers, the file's own reading) so a hostile upload costs the
// board little before it is refused. Owned by BoardServer; called on the request threads.
#pragma once

#include "board/BoardConfig.h"
#include "board/http/RateLimiter.h"
#include "board/identity/KeyHash.h"
#include "board/store/BoardStore.h"
#include "board/verify/JobSignal.h"
#include "replay/ReplayFile.h"

#include <httplib.h>

class UploadRoute {
public:
    // store and worker: owned by BoardServer, outlive the route. worker may be null (no local
    // verifying): the submission then waits on the database alone.
    UploadRoute(const BoardConfig& config, BoardStore& store, JobSignal* worker);

    void handle(const httplib::Request& req, httplib::Response& res);

    // What an upload says about itself, once its headers and file read well.
    struct Upload {
        std::string name;     // trimmed
        std::string key;      // never logged or stored
        std::string keyPrint; // KeyPrint of key: what a key's ban and the player's row know it by
        ReplayFile replay;
    };
    // The checks that need nothing but the request: false with the answer already written.
    bool read(const httplib::Request& req, httplib::Response& res, Upload& upload) const;

private:
    // The player holding the name, made for this key when the name is free; false (answered) when
    // another key holds it.
    bool identify(const Upload& upload, httplib::Response& res, std::int64_t& playerId);
    void awaitVerdict(std::int64_t jobId, std::int64_t playerId, httplib::Response& res);

    const BoardConfig& config;
    BoardStore& store;
    JobSignal* worker;
    KeyHash keyHash;
    RateLimiter perKey, perAddress;
};
