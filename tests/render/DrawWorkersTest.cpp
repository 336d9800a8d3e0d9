// The drawing threads: every run calls each task exactly once and returns only when all are done,
// however long the helpers slept; helpers that do their share in time are kept for any number of
// them, and helpers that hold runs up are left out for a while. The judgement runs on a fake
// clock that the tasks move, so no real timing decides an assertion.
#include "render/DrawWorkers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using std::chrono::microseconds;

struct Tally {
    std::vector<std::atomic<int>> calls;
    explicit Tally(int n) : calls(std::size_t(n)) {}
    static void task(void* self, int index) {
        auto& tally = *static_cast<Tally*>(self);
        std::this_thread::sleep_for(microseconds(index % 3 * 20)); // tasks of uneven length
        tally.calls[std::size_t(index)].fetch_add(1);
    }
};

TEST(DrawWorkers, EveryRunCallsEachTaskOnceHoweverLongTheHelpersSlept) {
    for (int helpers : {1, 3, 7}) {
        SCOPED_TRACE(std::to_string(helpers) + " helpers");
        DrawWorkers workers(helpers);
        // Runs straight after each other and after the helpers have long gone to sleep; more tasks
        // than threads and fewer.
        for (int round = 0; round < 40; ++round) {
            if (round % 4 == 3)
                std::this_thread::sleep_for(std::chrono::milliseconds(3));
            Tally tally(1 + round % 11);
            workers.run(int(tally.calls.size()), Tally::task, &tally);
            for (const auto& n : tally.calls)
                ASSERT_EQ(n.load(), 1) << "round " << round;
        }
    }
}

// Runs straight after each other, their tasks next to nothing: a helper that read the ticket as
// one run's last task was claimed is then often still looking when the next run is set up, and
// must claim nothing of either (a task called twice, or a run that counts a task it never had
// and returns early or never).
struct Counted {
    std::vector<std::atomic<int>> calls;
    explicit Counted(int n) : calls(std::size_t(n)) {}
    static void task(void* self, int index) {
        static_cast<Counted*>(self)->calls[std::size_t(index)].fetch_add(1);
    }
};

DrawWorkers::Clock::time_point stoppedClock() {
    return DrawWorkers::Clock::time_point();
}

TEST(DrawWorkers, BackToBackRunsOfTinyTasksEachRunOnce) {
    // On a clock that never moves every run the helpers take part in is judged to have gone well,
    // so they stay in the runs however the machine treats them.
    DrawWorkers workers(7, stoppedClock);
    Counted counted(40);
    for (int round = 0; round < 20000; ++round) {
        const int tasks = 2 + round % 39;
        for (int i = 0; i < tasks; ++i)
            counted.calls[std::size_t(i)].store(0);
        workers.run(tasks, Counted::task, &counted);
        for (int i = 0; i < tasks; ++i)
            ASSERT_EQ(counted.calls[std::size_t(i)].load(), 1) << "round " << round << ", task " << i;
    }
}

// The clock the runs are judged on, moved only by the tasks.
std::atomic<long long> fakeMicroseconds{0};
DrawWorkers::Clock::time_point fakeNow() {
    return DrawWorkers::Clock::time_point(microseconds(fakeMicroseconds.load()));
}

// One task per thread, each thread made to hold one (every task waits until all are claimed), so
// that every helper takes part in every run. The caller's task takes `callerMicroseconds` on the
// fake clock; the helpers' last task ends `helpersLater` after the caller found no task left:
// they are told when it has looked (its second reading of the clock in the run).
class OneTaskEach {
  public:
    OneTaskEach(int tasks, long long callerUs, long long laterUs)
        : tasks(tasks), callerMicroseconds(callerUs), helpersLater(laterUs) {}
    static void task(void* self, int) { static_cast<OneTaskEach*>(self)->work(); }
    static DrawWorkers::Clock::time_point now() {
        const DrawWorkers::Clock::time_point t = fakeNow(); // before the helpers may move it
        OneTaskEach* run = current.load();
        if (run && std::this_thread::get_id() == run->caller)
            run->callerReadings.fetch_add(1);
        return t;
    }
    static std::atomic<OneTaskEach*> current;
    std::atomic<int> ran{0};

  private:
    void work() {
        {
            std::unique_lock<std::mutex> lock(mutex);
            if (++claimed == tasks)
                allClaimed.notify_all();
            allClaimed.wait(lock, [&] { return claimed == tasks; });
        }
        if (std::this_thread::get_id() == caller) {
            fakeMicroseconds += callerMicroseconds;
        } else {
            while (callerReadings.load() < 2)
                std::this_thread::yield();
            // Every helper ends by the same moment: the first to get here moves the clock to it.
            long long at = fakeMicroseconds.load();
            const long long end = callerEnd() + helpersLater;
            while (at < end && !fakeMicroseconds.compare_exchange_weak(at, end)) {
            }
        }
        ran.fetch_add(1);
    }
    long long callerEnd() {
        std::lock_guard<std::mutex> lock(mutex);
        if (callerEnded < 0)
            callerEnded = fakeMicroseconds.load();
        return callerEnded;
    }

    const std::thread::id caller = std::this_thread::get_id();
    const int tasks;
    const long long callerMicroseconds, helpersLater;
    std::atomic<int> callerReadings{0};
    std::mutex mutex;
    std::condition_variable allClaimed;
    int claimed = 0;            // under mutex
    long long callerEnded = -1; // under mutex: the clock when the caller found no task left
};
std::atomic<OneTaskEach*> OneTaskEach::current{nullptr};

// Runs one run of `helpers + 1` tasks; whether the next run goes on one thread.
bool nextRunSoloAfter(DrawWorkers& workers, int helpers, long long callerUs, long long laterUs) {
    OneTaskEach run(helpers + 1, callerUs, laterUs);
    OneTaskEach::current = &run;
    workers.run(helpers + 1, OneTaskEach::task, &run);
    OneTaskEach::current = nullptr;
    EXPECT_EQ(run.ran.load(), helpers + 1);
    return workers.threadsForNextRun() == 1;
}

TEST(DrawWorkers, HelpersOnTimeAreKeptForAnyNumberOfThem) {
    // A band takes the caller 1 ms; the helpers, started later, end up to a band's time after it:
    // with seven or fifteen the caller waits longer than it worked, and the run is still far
    // shorter than the caller alone would have made it.
    struct Case {
        int helpers;
        long long laterUs;
    };
    for (const Case c :
         {Case{1, 900}, Case{3, 1500}, Case{7, 1500}, Case{7, 5000}, Case{15, 1500}, Case{15, 12000}}) {
        SCOPED_TRACE(std::to_string(c.helpers) + " helpers ending " + std::to_string(c.laterUs) +
                     " us after the caller");
        DrawWorkers workers(c.helpers, OneTaskEach::now);
        for (int round = 0; round < 30; ++round) {
            ASSERT_FALSE(nextRunSoloAfter(workers, c.helpers, 1000, c.laterUs))
                << "sent solo after run " << round;
            ASSERT_EQ(workers.threadsForNextRun(), c.helpers + 1);
        }
    }
}

TEST(DrawWorkers, HelpersThatHoldTheRunUpAreLeftOut) {
    // The run took longer than the caller alone would have: a helper waited for its core.
    struct Case {
        int helpers;
        long long laterUs;
    };
    for (const Case c : {Case{1, 1200}, Case{3, 3300}, Case{7, 7500}, Case{15, 20000}}) {
        SCOPED_TRACE(std::to_string(c.helpers) + " helpers ending " + std::to_string(c.laterUs) +
                     " us after the caller");
        DrawWorkers workers(c.helpers, OneTaskEach::now);
        EXPECT_TRUE(nextRunSoloAfter(workers, c.helpers, 1000, c.laterUs));
    }
}

// Tasks that are quick on the caller's thread and slow on a helper's, on the real clock, as when
// the system lets a helper wait for its core: wherever a helper takes part, the caller waits on it.
struct SlowHelpers {
    std::thread::id caller = std::this_thread::get_id();
    std::atomic<int> onHelpers{0};
    std::atomic<int> calls{0};
    static void task(void* self, int) {
        auto& s = *static_cast<SlowHelpers*>(self);
        s.calls.fetch_add(1);
        if (std::this_thread::get_id() == s.caller)
            return;
        s.onHelpers.fetch_add(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
};

TEST(DrawWorkers, HelpersThatDoNotHelpAreLeftOutForAWhileThenTriedAgain) {
    DrawWorkers workers(1);
    EXPECT_EQ(workers.threadsForNextRun(), 2);
    SlowHelpers slow;
    workers.run(2, SlowHelpers::task, &slow);
    ASSERT_EQ(slow.calls.load(), 2);
    // Whether the helper took a task (and held the run up) or never came: one thread for a while.
    int soloRuns = 0;
    while (workers.threadsForNextRun() == 1 && soloRuns < 1000) {
        const int before = slow.onHelpers.load();
        workers.run(1, SlowHelpers::task, &slow);
        EXPECT_EQ(slow.onHelpers.load(), before) << "a run on one thread reached a helper";
        ++soloRuns;
    }
    EXPECT_GT(soloRuns, 0);
    EXPECT_LT(soloRuns, 1000) << "the helpers are never tried again";
    // A trial that fails as well leaves them out for longer.
    for (int trial = 0; trial < 10 && workers.threadsForNextRun() == 2; ++trial)
        workers.run(2, SlowHelpers::task, &slow);
    int longer = 0;
    while (workers.threadsForNextRun() == 1 && longer < 1000) {
        workers.run(1, SlowHelpers::task, &slow);
        ++longer;
    }
    EXPECT_GT(longer, soloRuns);
}

} // namespace
