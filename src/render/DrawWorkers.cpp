#include "render/DrawWorkers.h"

#include <algorithm>
#include <chrono>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace {
// How long the caller of a run watches for the helpers' last tasks before it sleeps.
constexpr std::chrono::microseconds kWatchBeforeSleep{100};
// How long a helper woken by expectRun watches for the run before it sleeps again.
constexpr std::chrono::microseconds kWatchForRun{300};

// A spin-wait hint: lets the other hardware thread of the core run and saves power meanwhile.
inline void pause() {
#if defined(__SSE2__)
    _mm_pause();
#endif
}

// Spins, with the hint, until ready() holds or `limit` has passed; whether it held.
template <class Ready>
bool watchFor(std::chrono::microseconds limit, Ready ready) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!ready()) {
        if (std::chrono::steady_clock::now() >= until) return false;
        pause();
    }
    return true;
}
} // namespace

DrawWorkers::DrawWorkers(int helperThreads) {
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
    // A WebAssembly module built without threads cannot start one (it would abort): the caller
    // writes every band itself, each in call order, as with no helpers asked for.
    helperThreads = 0;
#endif
    for (int i = 0; i < helperThreads; ++i) helpers.emplace_back([this] { helperLoop(); });
}

DrawWorkers::~DrawWorkers() {
    {
        std::lock_guard<std::mutex> lock(mutex);
        stopping = true;
    }
    wake.notify_all();
    for (std::thread& t : helpers) t.join();
}

void DrawWorkers::run(int taskCount, Task newTask, void* newContext) {
    if (taskCount <= 0) return;
    const bool solo = soloRunsLeft > 0;
    if (solo) --soloRunsLeft;
    if (helpers.empty() || taskCount == 1 || solo) {
        for (int i = 0; i < taskCount; ++i) newTask(newContext, i);
        return;
    }
    // Every task of the previous run is done, so no helper can still be using these.
    task.store(newTask, std::memory_order_release);
    context.store(newContext, std::memory_order_release);
    count.store(taskCount, std::memory_order_release);
    done.store(0, std::memory_order_release);
    std::uint32_t runNumber;
    {
        std::lock_guard<std::mutex> lock(mutex);
        runNumber = ++published;
        ticket.store(std::uint64_t(runNumber) << 32, std::memory_order_release);
    }
    wake.notify_all();
    const Clock::time_point began = Clock::now();
    const int callerRan = workOn(runNumber);
    const Clock::time_point callerDone = Clock::now();
    // A helper's last task mostly ends within microseconds of the caller's (Draw balances its bands
    // for that), while waking a thread that went to sleep takes tens of microseconds here: watch
    // for a while before sleeping.
    watchFor(kWatchBeforeSleep, [&] { return done.load(std::memory_order_acquire) == taskCount; });
    {
        std::unique_lock<std::mutex> lock(mutex);
        allDone.wait(lock, [&] { return done.load(std::memory_order_acquire) == taskCount; });
    }
    judge(callerRan == taskCount, callerDone - began, Clock::now() - callerDone);
}

void DrawWorkers::judge(bool callerDidAll, Clock::duration callerWorked, Clock::duration callerWaited) {
    // The helpers helped when the run ended sooner than the caller alone would have ended it:
    // with two threads, when it waited for them less than it worked itself. Longer means a helper
    // was not running alongside: the system gave its core to something else.
    const bool helped = !callerDidAll && callerWaited <= callerWorked + std::chrono::microseconds(50);
    if (helped) {
        trialRunsLeft = 0;
        soloRunsNext = kFirstSoloRuns;
        return;
    }
    // Helpers that slept through the runs on one thread (and a core the system let idle) need a
    // few runs to be quick again: a trial fails only when none of its runs went well.
    if (trialRunsLeft > 0 && --trialRunsLeft > 0) return;
    soloRunsLeft = soloRunsNext;
    soloRunsNext = std::min(soloRunsNext * 2, kMostSoloRuns);
    trialRunsLeft = kTrialRuns;
}

int DrawWorkers::workOn(std::uint32_t runNumber) {
    int ran = 0;
    for (;;) {
        std::uint64_t t = ticket.load(std::memory_order_acquire);
        if (std::uint32_t(t >> 32) != runNumber) return ran;
        const int index = int(std::uint32_t(t));
        // Read before the claim; a claim that succeeds proves they are this run's, since the
        // caller cannot move on while task `index` is unclaimed.
        const Task f = task.load(std::memory_order_acquire);
        void* const c = context.load(std::memory_order_acquire);
        const int n = count.load(std::memory_order_acquire);
        if (index >= n) return ran;
        if (!ticket.compare_exchange_weak(t, t + 1, std::memory_order_acq_rel)) continue;
        f(c, index);
        ++ran;
        if (done.fetch_add(1, std::memory_order_acq_rel) + 1 == n) {
            std::lock_guard<std::mutex> lock(mutex); // the caller is either waiting or yet to look
            allDone.notify_all();
        }
    }
}

void DrawWorkers::expectRun() {
    if (helpers.empty() || soloRunsLeft > 0) return;
    {
        std::lock_guard<std::mutex> lock(mutex);
        ++expected;
    }
    wake.notify_all();
}

void DrawWorkers::helperLoop() {
    std::uint32_t seen = 0, seenExpected = 0;
    for (;;) {
        bool watch = false;
        {
            std::unique_lock<std::mutex> lock(mutex);
            wake.wait(lock, [&] { return stopping || published != seen || expected != seenExpected; });
            if (stopping) return;
            seenExpected = expected;
            watch = published == seen;
            seen = published;
        }
        if (watch) {
            // Told a run is coming: watch the ticket, where run publishes its number, for a while.
            std::uint32_t now = seen;
            const auto newRun = [&] {
                now = std::uint32_t(ticket.load(std::memory_order_acquire) >> 32);
                return now != seen;
            };
            if (!watchFor(kWatchForRun, newRun)) continue;
            seen = now;
        }
        workOn(seen);
    }
}
