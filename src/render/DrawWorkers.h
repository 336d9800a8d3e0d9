// DrawWorkers: the helper threads that write a recorded frame's bands of the screen alongside the
// caller. Owned by FrameRecorder. A run hands out task numbers one at a time; the caller works too
// and returns once every task is done, so a helper that wakes late finds nothing left rather than
// holding the frame up. Where the helpers have lately been no help (the machine gives the process
// fewer cores than it has: the caller did every task, or waited on a helper the system had put
// aside), runs go on the caller's thread alone for a while, then the helpers are tried again.
// Tasks see only what the caller gave them: never the game's state.
#pragma once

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
    // The threads the next run will use: 1 while runs go on the caller's thread alone. Split the
    // work into this many tasks: more would only cost more on one thread.
    int threadsForNextRun() const { return soloRunsLeft > 0 ? 1 : helperCount() + 1; }

private:
    using Clock = std::chrono::steady_clock;
    // Runs after a run the helpers did not help, before they are tried again: doubles each time
    // they fail again, so that on a machine that stays busy a failed try is one frame in hundreds.
    static constexpr int kFirstSoloRuns = 8;
    static constexpr int kMostSoloRuns = 512;
    // Runs with the helpers after runs on one thread, before they are judged to have failed again.
    static constexpr int kTrialRuns = 4;

    void helperLoop();
    // Claims and runs tasks of the given run until none is left; how many it ran.
    int workOn(std::uint32_t run);
    // After a run with helpers: whether they helped, and so how the next runs go.
    void judge(bool callerDidAll, Clock::duration callerWorked, Clock::duration callerWaited);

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
    int soloRunsLeft = 0;                  // runs still to go on the caller's thread alone
    int soloRunsNext = kFirstSoloRuns;     // how many when the helpers next fail
    int trialRunsLeft = 0;                 // runs left to show the helpers help again
};
