/*
 * Runs one thread per slot, each with its own child process, looping through claim, verify and
 * announce. The threads share the store, the tally and two conditions under one lock: queued
 * rouses idle slots through pending, and finished tells waiters through generation. A job stays in
 * the store under a lease while its child works, then goes to finishJob or abandonJob. The
 * stopping flag is tested between jobs, so a job in hand runs to its end before stop() can join
 * the thread.
 */
#include "board/verify/VerifyWorker.h"

#include "board/http/BoardClock.h"

#include <chrono>
#include <cstdio>

namespace {
// Jobs queued by other processes sharing the database are seen at the next poll.
constexpr std::int64_t kPollMs = 200;
// A child that cannot be started is tried again after this.
constexpr std::int64_t kRestartPauseMs = 1000;
} // namespace

VerifyWorker::VerifyWorker(BoardStore& s, Settings settingsIn) : store(s), settings(std::move(settingsIn)) {}

void VerifyWorker::start() {
    stopping = false;
    for (int i = 0; i < settings.processes; ++i)
        slots.push_back(std::make_unique<Slot>(settings));
    for (auto& slot : slots)
        slot->thread = std::thread([this, s = slot.get()] { serve(*s); });
}

void VerifyWorker::stop() {
    stopping = true;
    {
        // stopping is set before the lock is taken, so a slot in idle() either sees it in its test
        // or is already asleep when the notify comes.
        std::lock_guard<std::mutex> hold(lock);
        queued.notify_all();
    }
    for (auto& slot : slots)
        if (slot->thread.joinable())
            slot->thread.join();
    slots.clear();
}

void VerifyWorker::wake() {
    std::lock_guard<std::mutex> hold(lock);
    // Stays set when no slot is asleep, so the next idle() returns at once and the call is not
    // lost.
    pending = true;
    queued.notify_one();
}

void VerifyWorker::waitForNews(std::int64_t timeoutMs) {
    std::unique_lock<std::mutex> hold(lock);
    // A job finished before this point is not news; comparing numbers also sends a spurious wakeup
    // back to sleep.
    const std::uint64_t seen = generation;
    finished.wait_for(hold, std::chrono::milliseconds(timeoutMs), [&] { return generation != seen; });
}

std::vector<pid_t> VerifyWorker::childPids() const {
    std::vector<pid_t> pids;
    for (const auto& slot : slots)
        pids.push_back(slot->pid.load());
    return pids;
}

void VerifyWorker::idle(std::int64_t ms) {
    std::unique_lock<std::mutex> hold(lock);
    queued.wait_for(hold, std::chrono::milliseconds(ms), [this] { return pending || stopping; });
    pending = false;
}

void VerifyWorker::announce() {
    std::lock_guard<std::mutex> hold(lock);
    ++generation;
    finished.notify_all();
}

bool VerifyWorker::ensureChild(Slot& slot) {
    if (slot.child.alive())
        return true;
    std::string error;
    if (!slot.child.start(error)) {
        std::fprintf(stderr, "kavoryn-board: %s\n", error.c_str());
        return false;
    }
    slot.pid = slot.child.pid();
    return true;
}

void VerifyWorker::serve(Slot& slot) {
    while (!stopping) {
        if (!ensureChild(slot)) {
            idle(kRestartPauseMs);
            continue;
        }
        std::optional<Job> job;
        try {
            job = store.claimJob(BoardClock::nowMs(), settings.leaseMs, settings.maxAttempts);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "kavoryn-board: claiming a job: %s\n", e.what());
        }
        // A failed claim leaves job empty too, so an error gets the same pause as an empty queue.
        // After a job there is no pause, so a backlog is worked off without waiting for polls.
        if (!job) {
            idle(kPollMs);
            continue;
        }
        verify(slot, *job);
        announce();
    }
    slot.child.stop();
    slot.pid = 0;
}

// Store errors here are logged and carried past: the job keeps its lease until it runs out, and
// the child is never handed a second job while it still works on one.
void VerifyWorker::verify(Slot& slot, const Job& job) {
    // A quarter of the lease: 6000 ms gives a renewal about every 1500 ms, leaving time for
    // another try when one fails. The floor of 1 avoids a zero timeout when the lease is under 4
    // ms.
    const std::int64_t renewEvery = std::max<std::int64_t>(settings.leaseMs / 4, 1);
    JobOutcome outcome;
    const auto began = std::chrono::steady_clock::now();
    VerifierChild::Wait wait =
        slot.child.send(job.bytes) ? VerifierChild::Wait::StillWorking : VerifierChild::Wait::Died;
    while (wait == VerifierChild::Wait::StillWorking) {
        wait = slot.child.await(static_cast<int>(renewEvery), outcome);
        if (wait != VerifierChild::Wait::StillWorking)
            break;
        try {
            store.renewLease(job.id, BoardClock::nowMs() + settings.leaseMs);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "kavoryn-board: renewing job %lld's lease: %s\n",
                         static_cast<long long>(job.id), e.what());
        }
    }
    try {
        if (wait == VerifierChild::Wait::Answered) {
            // Told before the store write, so a verdict is reported even if finishJob throws; the
            // tally moves only after the write succeeds.
            if (onVerdict)
                onVerdict(outcome.accepted,
                          std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count());
            store.finishJob(job.id, outcome);
            ++(outcome.accepted ? tally.accepted : tally.refused);
            return;
        }
        // Must come before abandonJob: it makes sure the child is dead and yields the ending
        // quoted in the reason.
        const std::string ended = slot.child.reap();
        slot.pid = 0;
        ++tally.verifierDeaths;
        std::fprintf(stderr, "kavoryn-board: the verifier of job %lld %s (attempt %d of %d)\n",
                     static_cast<long long>(job.id), ended.c_str(), job.attempts, settings.maxAttempts);
        store.abandonJob(job.id,
                         "the replay stopped its verifier " + std::to_string(settings.maxAttempts) +
                             " times (last: " + ended + ")",
                         settings.maxAttempts);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "kavoryn-board: writing job %lld's verdict: %s\n",
                     static_cast<long long>(job.id), e.what());
    }
}
