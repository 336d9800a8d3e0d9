// The drawing threads: every run calls each task exactly once and returns only when all are done,
// whether or not the helpers were told to expect it, and however long ago.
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
