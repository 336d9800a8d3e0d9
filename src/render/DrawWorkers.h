// DrawWorkers: the helper threads that write a recorded frame's bands of the screen alongside the
// caller. Owned by FrameRecorder. A run hands out task numbers one at a time; the caller works too
// and returns once every task is done, so a helper that wakes late finds nothing left rather than
// holding the frame up. Tasks see only what the caller gave them: never the game's state.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

class DrawWorkers {
public:
    using Task = void (*)(void* context, int index);

    // helpers: threads besides the caller's; 0 runs everything on the caller's thread.
    explicit DrawWorkers(int helpers);
    ~DrawWorkers();
    DrawWorkers(const DrawWorkers&) = delete;
    DrawWorkers& operator=(const DrawWorkers&) = delete;

    // Calls task(context, i) once for every i in [0, count), in any order and on any of the
    // threads, and returns when all have returned. Called from one thread at a time.
    void run(int count, Task task, void* context);
    // Wakes the helpers ahead of the next run, so that their waking (tens of microseconds here)
    // overlaps what the caller does before it; a helper woken so watches for the run for a while,
    // then sleeps again. Called from the thread that calls run.
    void expectRun();
    int helperCount() const { return int(helpers.size()); }

private:
    void helperLoop();
    // Claims and runs tasks of the given run until none is left.
    void workOn(std::uint32_t run);

    std::vector<std::thread> helpers;
    std::mutex mutex;
    std::condition_variable wake;          // a new run was published, or stopping
    std::condition_variable allDone;       // the last task of the run finished
    std::atomic<std::uint64_t> ticket{0};  // run number << 32 | next task to claim
    std::atomic<Task> task{nullptr};       // the current run's; read only by a claim the ticket confirms
    std::atomic<void*> context{nullptr};
    std::atomic<int> count{0};
    std::atomic<int> done{0};              // tasks of the current run finished
    std::uint32_t published = 0;           // latest run number; under mutex
    std::uint32_t expected = 0;            // counts expectRun's calls; under mutex
    bool stopping = false;                 // under mutex
};
