#include "board/verify/VerifyWorker.h"

#include "platform/sdl/SdlThreadData.h"

#include <chrono>
#include <cstdio>

namespace {
std::int64_t nowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}
// Jobs queued by other processes sharing the database are seen at the next poll.
constexpr auto kPoll = std::chrono::milliseconds(200);
} // namespace

VerifyWorker::VerifyWorker(BoardStore& s, const std::string& gameData, std::int64_t lease)
    : store(s), verifier(gameData), leaseMs(lease) {}

void VerifyWorker::start() {
    stopping = false;
    thread = std::thread([this] {
        loop();
        // The game's verification reaches SDL (the mixer, its error text) from this thread.
        releaseSdlThreadData();
    });
}

void VerifyWorker::stop() {
    stopping = true;
    wake();
    if (thread.joinable()) thread.join();
}

void VerifyWorker::wake() {
    std::lock_guard<std::mutex> hold(lock);
    pending = true;
    queued.notify_one();
}

void VerifyWorker::waitForNews(std::int64_t timeoutMs) {
    std::unique_lock<std::mutex> hold(lock);
    const std::uint64_t seen = generation;
    finished.wait_for(hold, std::chrono::milliseconds(timeoutMs), [&] { return generation != seen; });
}

bool VerifyWorker::verifyOne() {
    std::optional<Job> job = store.claimJob(nowMs(), leaseMs);
    if (!job) return false;
    const auto began = std::chrono::steady_clock::now();
    const Verdict verdict = verifier.verifyBytes(job->bytes);
    if (onVerdict)
        onVerdict(verdict.matches(), std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count());
    JobOutcome outcome;
    outcome.accepted = verdict.matches();
    outcome.score = verdict.result.score;
    outcome.frames = verdict.result.frames;
    outcome.reason = verdict.reason;
    store.finishJob(job->id, outcome);
    std::lock_guard<std::mutex> hold(lock);
    ++generation;
    finished.notify_all();
    return true;
}

void VerifyWorker::loop() {
    while (!stopping) {
        bool worked = false;
        try {
            worked = verifyOne();
        } catch (const std::exception& e) {
            // The database was busy or gone for a moment: the job stays claimed until its lease ends.
            std::fprintf(stderr, "kavoryn-board: verifying: %s\n", e.what());
        }
        if (worked) continue;
        std::unique_lock<std::mutex> hold(lock);
        queued.wait_for(hold, kPoll, [this] { return pending || stopping; });
        pending = false;
    }
}
