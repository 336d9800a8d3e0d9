// VerifyWorker: the board's verifying side: a pool of verifier processes (VerifierChild), each
// with a thread here that claims a job from the database, hands it to its child, renews the
// job's lease while the child works and writes the verdict back. Owned by BoardServer. A child
// that dies is started again and its job queued again; a job that stops its verifier on every
// attempt is refused with the reason.
#pragma once

#include "board/store/BoardStore.h"
#include "board/verify/JobSignal.h"
#include "board/verify/VerifierChild.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class VerifyWorker : public JobSignal {
  public:
    struct Settings {
        std::string program;         // the board's own binary, started as `verify-worker`
        std::string gameData;        // the game's data folder, for the children
        int processes = 1;           // verifier processes, one job each at a time
        std::int64_t leaseMs = 6000; // a job whose verifier stops renewing is claimed again after this
        int maxAttempts = 3;         // verifiers a job may stop before it is refused
    };
    // Counters for whoever reports on the board (read any time, from any thread).
    struct Counts {
        std::atomic<std::uint64_t> accepted{0}, refused{0}, verifierDeaths{0};
    };

    // store: owned by the board, outlives the worker.
    VerifyWorker(BoardStore& store, Settings settings);
    ~VerifyWorker() { stop(); }

    void start();
    // Lets every child finish the job in hand, then ends them; jobs still queued stay in the
    // database.
    void stop();
    // A job was queued: look now instead of at the next poll.
    void wake() override;
    // Waits until any job finishes here or timeoutMs passes; submissions waiting on their own
    // job (or one another process verifies) check the database after each wake.
    void waitForNews(std::int64_t timeoutMs) override;

    const Counts& counts() const { return tally; }
    // The children's process ids, 0 where one is not running (tests kill them).
    std::vector<pid_t> childPids() const;

    // Told every verdict (accepted or not, and the seconds the replay took), from the slots'
    // threads; set before start().
    std::function<void(bool accepted, double seconds)> onVerdict;

  private:
    struct Slot {
        explicit Slot(const Settings& s) : child(s.program, s.gameData) {}
        VerifierChild child;
        std::atomic<pid_t> pid{0};
        std::thread thread;
    };
    void serve(Slot& slot);
    bool ensureChild(Slot& slot);
    void verify(Slot& slot, const Job& job);
    void idle(std::int64_t ms);
    void announce();

    BoardStore& store;
    const Settings settings;
    std::vector<std::unique_ptr<Slot>> slots;
    std::atomic<bool> stopping{false};
    mutable std::mutex lock;
    std::condition_variable queued, finished;
    bool pending = false;         // wake() called since a slot last looked
    std::uint64_t generation = 0; // jobs finished by this worker
    Counts tally;
};
