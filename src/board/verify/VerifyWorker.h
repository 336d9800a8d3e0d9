// VerifyWorker: the thread that claims verification jobs from the database, replays each one
// headless and writes the verdict back. Owned by BoardServer. The game runs one verification at
// a time per process (ReplayVerifier's lock), so more verifying means more processes.
#pragma once

#include "board/store/BoardStore.h"
#include "board/verify/JobSignal.h"
#include "replay/ReplayVerifier.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <cstdint>
#include <mutex>
#include <thread>

class VerifyWorker : public JobSignal {
public:
    // store: owned by the board, outlives the worker.
    VerifyWorker(BoardStore& store, const std::string& gameData, std::int64_t leaseMs);
    ~VerifyWorker() { stop(); }

    void start();
    // Finishes the job in hand, then returns; jobs still queued stay in the database.
    void stop();
    // A job was queued: look now instead of at the next poll.
    void wake() override;

    // Waits until any job finishes here or timeoutMs passes; submissions waiting on their own
    // job (or one another process verifies) check the database after each wake.
    void waitForNews(std::int64_t timeoutMs) override;
    // One job, if any waits: true when one was verified. What the thread does in a loop.
    bool verifyOne();

    // Told every verdict (accepted or not, and the seconds the replay took); set before start().
    std::function<void(bool accepted, double seconds)> onVerdict;

private:
    void loop();

    BoardStore& store;
    ReplayVerifier verifier;
    std::int64_t leaseMs;
    std::thread thread;
    std::atomic<bool> stopping{false};
    std::mutex lock;
    std::condition_variable queued, finished;
    bool pending = false;        // wake() called since the last look
    std::uint64_t generation = 0; // jobs finished by this worker
};
