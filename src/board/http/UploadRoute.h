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

#include <atomic>
#include <cstdint>

#include "board/net/HttpRequest.h"
#include "board/net/HttpResponse.h"

class UploadRoute {
  public:
    // store and worker: owned by BoardServer, outlive the route. worker may be null (no local
    // verifying): the submission then waits on the database alone.
    UploadRoute(const BoardConfig& config, BoardStore& store, JobSignal* worker);

    // The checks that need only the headers (the announced size, the address's and the key's
    // rates): the server runs them before it reads a byte of the body. False when answered.
    bool admit(const HttpRequest& req, HttpResponse& res);
    // The rest, once the body is in (after admit()).
    void handleAdmitted(const HttpRequest& req, HttpResponse& res);
    // Both, for callers that hold the whole request already.
    void handle(const HttpRequest& req, HttpResponse& res) {
        if (admit(req, res))
            handleAdmitted(req, res);
    }
    // The board is stopping: a submission whose replay is not verified within graceMs is
    // answered 503 (its replay stays queued) instead of holding the shutdown up.
    void stopWaiting(std::int64_t graceMs);
    int hashesWaiting() const { return keyHash.waiting(); }

    // What an upload says about itself, once its headers and file read well.
    struct Upload {
        std::string name;     // as shown: trimmed, then NFC
        std::string nameKey;  // what makes it one with its lookalikes (NameKey)
        std::string key;      // never logged or stored
        std::string keyPrint; // KeyPrint of key: what a key's ban and the player's row know it by
        ReplayFile replay;
    };
    // The checks that need nothing but the request: false with the answer already written.
    bool read(const HttpRequest& req, HttpResponse& res, Upload& upload) const;

  private:
    // Queues the replay for the player holding the name, or for a new claim of this key when
    // nobody holds it, and returns the job's id; 0 (answered) when another key holds the name or
    // the queue is full.
    std::int64_t queue(const Upload& upload, const Bytes& bytes, HttpResponse& res, std::int64_t& playerId);
    // A first submission's claim on a free name, which owns it only once a game of it is accepted;
    // false when there is no salt to be had.
    bool newClaim(const Upload& upload, PlayerRecord& claim);
    void awaitVerdict(std::int64_t jobId, std::int64_t playerId, HttpResponse& res);

    const BoardConfig& config;
    BoardStore& store;
    JobSignal* worker;
    KeyHash keyHash;
    RateLimiter perKey, perAddress;
    std::atomic<std::int64_t> waitsEndAt{INT64_MAX}; // wall ms; set once the board stops
};
