// DrawWorkers: the helper threads that write a recorded frame's bands of the screen alongside the
// caller. Owned by FrameRecorder. A run hands out task numbers one at a time; the caller works too
// and returns once every task is done, so a helper that wakes late finds nothing left rather than
// holding the frame up. Between runs the helpers sleep until the caller signals the next; where
// they have lately been no help (HelperJudge: the machine gives the process fewer cores than it
// has threads), runs go on the caller's thread alone for a while, then the helpers are tried
// again. Tasks see only what the caller gave them: never the game's state.
#pragma once

#include "render/HelperJudge.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

class DrawWorkers {
  public:
    using Task = void (*)(void* context, int index);
    using Clock = std::chrono::steady_clock;
    using Now = Clock::time_point (*)(); // the clock runs are judged on: tests give a fake one

    // helpers: threads besides the caller's; 0 runs everything on the caller's thread.
    explicit DrawWorkers(int helpers, Now now = Clock::now);
    ~DrawWorkers();
    DrawWorkers(const DrawWorkers&) = delete;
    DrawWorkers& operator=(const DrawWorkers&) = delete;

    // Calls task(context, i) once for every i in [0, count), in any order and on any of the
    // threads, and returns when all have returned. Called from one thread at a time.
    void run(int count, Task task, void* context);
    int helperCount() const { return int(helpers.size()); }
    // The threads the next run will use: 1 while runs go on the caller's thread alone. Split the
    // work into this many tasks: more would only cost more on one thread.
    int threadsForNextRun() const { return judgement.nextRunSolo() ? 1 : helperCount() + 1; }

  private:
    void helperLoop();
    // Claims and runs tasks of the given run until none is left; how many it ran.
    int workOn(std::uint32_t run);
    void waitForLastTasks(int taskCount);

    std::vector<std::thread> helpers;
    std::mutex mutex;
    std::condition_variable wake;         // a new run was published, or stopping
    std::condition_variable allDone;      // the last task of the run finished
    std::atomic<std::uint64_t> ticket{0}; // run number << 32 | next task to claim
    std::atomic<Task> task{nullptr};      // the current run's; read only by a claim the ticket confirms
    std::atomic<void*> context{nullptr};
    // run number << 32 | its task count: a helper that read the ticket of a run just finished
    // must not measure the ticket's index against the next run's count.
    std::atomic<std::uint64_t> runCount{0};
    std::atomic<int> done{0};    // tasks of the current run finished
    std::uint32_t published = 0; // latest run number; under mutex
    bool stopping = false;       // under mutex
    Now now;
    HelperJudge judgement; // the caller's thread's
};
