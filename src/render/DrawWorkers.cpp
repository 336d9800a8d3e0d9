#include "render/DrawWorkers.h"

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace {
// Spin-wait hints the caller gives, once its own tasks are done, before it sleeps until the last
// helper's task ends: a helper's last band mostly ends within microseconds of the caller's
// (FrameRecorder balances its bands for that), while waking a sleeping thread takes tens of
// microseconds. Some tens of microseconds of pauses, counted: reading the clock in the loop, as
// an earlier wait did, cost more processor time than the pauses themselves.
constexpr int kCallerSpins = 512;

// A spin-wait hint: lets the other hardware thread of the core run and saves power meanwhile.
inline void pause() {
#if defined(__SSE2__)
    _mm_pause();
#endif
}
} // namespace

DrawWorkers::DrawWorkers(int helperThreads, Now clock) : now(clock) {
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
    // A WebAssembly module built without threads cannot start one (it would abort): the caller
    // writes every band itself, each in call order, as with no helpers asked for.
    helperThreads = 0;
#endif
    for (int i = 0; i < helperThreads; ++i)
        helpers.emplace_back([this] { helperLoop(); });
}

DrawWorkers::~DrawWorkers() {
    {
        std::lock_guard<std::mutex> lock(mutex);
        stopping = true;
    }
    wake.notify_all();
    for (std::thread& t : helpers)
        t.join();
}

void DrawWorkers::run(int taskCount, Task newTask, void* newContext) {
    if (taskCount <= 0)
        return;
    const bool solo = judgement.nextRunSolo();
    judgement.ranSolo();
    if (helpers.empty() || taskCount == 1 || solo) {
        for (int i = 0; i < taskCount; ++i)
            newTask(newContext, i);
        return;
    }
    // Every task of the previous run is done, so no helper can still be using these.
    task.store(newTask, std::memory_order_release);
    context.store(newContext, std::memory_order_release);
    done.store(0, std::memory_order_release);
    std::uint32_t runNumber;
    {
        std::lock_guard<std::mutex> lock(mutex);
        runNumber = ++published;
        runCount.store(std::uint64_t(runNumber) << 32 | std::uint32_t(taskCount), std::memory_order_release);
        ticket.store(std::uint64_t(runNumber) << 32, std::memory_order_release);
    }
    const Clock::time_point began = now();
    wake.notify_all();
    HelperJudge::Run seen;
    seen.tasks = taskCount;
    seen.callerRan = workOn(runNumber);
    const Clock::time_point callerDone = now();
    waitForLastTasks(taskCount);
    seen.callerWorked = callerDone - began;
    seen.callerWaited = now() - callerDone;
    judgement.judge(seen);
}

void DrawWorkers::waitForLastTasks(int taskCount) {
    const auto allTasksDone = [&] { return done.load(std::memory_order_acquire) == taskCount; };
    for (int i = 0; i < kCallerSpins && !allTasksDone(); ++i)
        pause();
    std::unique_lock<std::mutex> lock(mutex);
    allDone.wait(lock, allTasksDone);
}

int DrawWorkers::workOn(std::uint32_t runNumber) {
    int ran = 0;
    for (;;) {
        std::uint64_t t = ticket.load(std::memory_order_acquire);
        if (std::uint32_t(t >> 32) != runNumber)
            return ran;
        const int index = int(std::uint32_t(t));
        // Read before the claim; a claim that succeeds proves they are this run's, since the
        // caller cannot move on while task `index` is unclaimed. The count carries its run's
        // number: the ticket of a run whose tasks are all claimed still names that run until the
        // next is published, and its index measured against the next run's count would pass,
        // claim a task of no run and count it done in the next.
        const Task f = task.load(std::memory_order_acquire);
        void* const c = context.load(std::memory_order_acquire);
        const std::uint64_t rc = runCount.load(std::memory_order_acquire);
        if (std::uint32_t(rc >> 32) != runNumber)
            return ran;
        const int n = int(std::uint32_t(rc));
        if (index >= n)
            return ran;
        if (!ticket.compare_exchange_weak(t, t + 1, std::memory_order_acq_rel))
            continue;
        f(c, index);
        ++ran;
        if (done.fetch_add(1, std::memory_order_acq_rel) + 1 == n) {
            std::lock_guard<std::mutex> lock(mutex); // the caller is either waiting or yet to look
            allDone.notify_all();
        }
    }
}

void DrawWorkers::helperLoop() {
    std::uint32_t seen = 0;
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(mutex);
            wake.wait(lock, [&] { return stopping || published != seen; });
            if (stopping)
                return;
            seen = published;
        }
        workOn(seen);
    }
}
