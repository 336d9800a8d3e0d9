// The drawing threads: every run calls each task exactly once and returns only when all are done,
// whether or not the helpers were told to expect it, and however long ago; helpers that hold runs
// up are left out for a while.
#include "render/DrawWorkers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

struct Tally {
    std::vector<std::atomic<int>> calls;
    explicit Tally(int n) : calls(std::size_t(n)) {}
    static void task(void* self, int index) {
        auto& tally = *static_cast<Tally*>(self);
        std::this_thread::sleep_for(std::chrono::microseconds(index % 3 * 20)); // tasks of uneven length
        tally.calls[std::size_t(index)].fetch_add(1);
    }
};

TEST(DrawWorkers, EveryRunCallsEachTaskOnceWhetherExpectedOrNot) {
    DrawWorkers workers(2);
    // Runs straight after the warning, after the helpers stopped watching for it, and unwarned.
    const std::chrono::microseconds gaps[] = {std::chrono::microseconds(0), std::chrono::milliseconds(5)};
    for (int round = 0; round < 60; ++round) {
        const bool expect = round % 3 != 2;
        if (expect) workers.expectRun();
        std::this_thread::sleep_for(gaps[round % 2]);
        Tally tally(1 + round % 7);
        workers.run(int(tally.calls.size()), Tally::task, &tally);
        for (const auto& n : tally.calls) ASSERT_EQ(n.load(), 1) << "round " << round;
    }
    workers.expectRun(); // and stopped while a helper may still be watching
}

} // namespace

namespace {
// Tasks that are quick on the caller's thread and slow on a helper's, as when the system lets a
// helper wait for its core: wherever a helper takes part, the caller waits on it.
struct SlowHelpers {
    std::thread::id caller = std::this_thread::get_id();
    std::atomic<int> onHelpers{0};
    std::atomic<int> calls{0};
    static void task(void* self, int) {
        auto& s = *static_cast<SlowHelpers*>(self);
        s.calls.fetch_add(1);
        if (std::this_thread::get_id() == s.caller) return;
        s.onHelpers.fetch_add(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
};
} // namespace

TEST(DrawWorkers, HelpersThatDoNotHelpAreLeftOutForAWhileThenTriedAgain) {
    DrawWorkers workers(1);
    EXPECT_EQ(workers.threadsForNextRun(), 2);
    SlowHelpers slow;
    workers.expectRun();
    workers.run(2, SlowHelpers::task, &slow);
    ASSERT_EQ(slow.calls.load(), 2);
    // Whether the helper took a task (and held the run up) or never came: one thread for a while.
    int soloRuns = 0;
    while (workers.threadsForNextRun() == 1 && soloRuns < 1000) {
        workers.expectRun();
        const int before = slow.onHelpers.load();
        workers.run(1, SlowHelpers::task, &slow);
        EXPECT_EQ(slow.onHelpers.load(), before) << "a run on one thread reached a helper";
        ++soloRuns;
    }
    EXPECT_GT(soloRuns, 0);
    EXPECT_LT(soloRuns, 1000) << "the helpers are never tried again";
    // A trial that fails as well leaves them out for longer.
    for (int trial = 0; trial < 10 && workers.threadsForNextRun() == 2; ++trial) {
        workers.expectRun();
        workers.run(2, SlowHelpers::task, &slow);
    }
    int longer = 0;
    while (workers.threadsForNextRun() == 1 && longer < 1000) {
        workers.run(1, SlowHelpers::task, &slow);
        ++longer;
    }
    EXPECT_GT(longer, soloRuns);
}
