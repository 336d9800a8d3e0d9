// The pacer on a clock of the test's own: frames take what each case says, sleeps end when the
// case says, and the moments the frames would be presented are checked for a steady rate.
#include "platform/sdl/SdlFramePacer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {
using Clock = SdlFramePacer::Clock;
using std::chrono::microseconds;
using std::chrono::milliseconds;

struct FakeMachine {
    Clock::time_point now{milliseconds(1000)};
    microseconds oversleep{0}; // how late every sleep ends
    int sleeps = 0;
    SdlFramePacer::Time time() {
        return {[this] { return now; },
                [this](Clock::time_point until) {
                    ++sleeps;
                    now = std::max(now, until + oversleep);
                }};
    }
};

// Runs frames as SdlKit does: the frame's work, the wait for its moment, the present (which
// takes presentCost), then the wait before the next frame. Returns when each present began.
std::vector<Clock::time_point> runFrames(SdlFramePacer& pacer, FakeMachine& machine,
                                         const std::vector<microseconds>& work, microseconds presentCost) {
    std::vector<Clock::time_point> presents;
    pacer.waitToStartFrame(); // the first update has nothing to present
    for (microseconds w : work) {
        machine.now += w;
        pacer.waitToPresent();
        presents.push_back(machine.now);
        machine.now += presentCost;
        pacer.framePresented();
        pacer.waitToStartFrame();
    }
    return presents;
}

double us(Clock::duration d) {
    return std::chrono::duration<double, std::micro>(d).count();
}
double gap(const std::vector<Clock::time_point>& p, std::size_t i) {
    return us(p[i] - p[i - 1]);
}
// The refresh's period; the pacer's is it to the clock's nanosecond, which over a frame is
// within a thousandth of a microsecond.
const double kPeriodUs = 1e6 / 60;
double grid(std::size_t frames) {
    return double(frames) * 0.001 + 0.01;
}

std::vector<microseconds> frames(int count, microseconds each) {
    return std::vector<microseconds>(std::size_t(count), each);
}
} // namespace

TEST(SdlFramePacer, SteadyFramesArePresentedOnePeriodApartWithoutDrift) {
    FakeMachine machine;
    SdlFramePacer pacer(machine.time());
    pacer.start(60, false);
    const auto presents = runFrames(pacer, machine, frames(600, microseconds(1200)), microseconds(400));
    for (std::size_t i = 2; i < presents.size(); ++i) {
        SCOPED_TRACE("frame " + std::to_string(i));
        EXPECT_NEAR(us(presents[i] - presents[1]), double(i - 1) * kPeriodUs, grid(i));
    }
}

TEST(SdlFramePacer, LateFramesNeitherDriftNorBunch) {
    struct Case {
        const char* name;
        microseconds late; // the work of one frame in the middle
        bool keepsTheGrid; // small lateness: back on the old grid at once
    };
    const Case cases[] = {
        {"a frame a little slower than its lead", microseconds(6000), true},
        {"a frame late by more than half a period", microseconds(16000), false},
        {"a stall of several periods", microseconds(120000), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeMachine machine;
        SdlFramePacer pacer(machine.time());
        pacer.start(60, false);
        std::vector<microseconds> work = frames(200, microseconds(1000));
        work[100] = c.late;
        const auto presents = runFrames(pacer, machine, work, microseconds(300));
        EXPECT_GT(gap(presents, 100), kPeriodUs + 100) << "the slow frame should be late";
        // Never two presents in a hurry after it.
        for (std::size_t i = 101; i < presents.size(); ++i)
            EXPECT_GE(gap(presents, i), kPeriodUs / 2) << "frame " << i;
        // Once it has passed, the frames are a period apart again, on the old grid or a new one.
        for (std::size_t i = 111; i < presents.size(); ++i)
            EXPECT_NEAR(us(presents[i] - presents[110]), double(i - 110) * kPeriodUs, grid(i - 110))
                << "frame " << i;
        const auto onOldGrid = [&](Clock::time_point t) {
            const double offset = std::fmod(us(t - presents[99]), kPeriodUs);
            return std::min(offset, kPeriodUs - offset) < 1.0;
        };
        EXPECT_EQ(onOldGrid(presents[150]), c.keepsTheGrid);
    }
}

TEST(SdlFramePacer, TheLeadFollowsTheSlowFramesAndLateWakes) {
    FakeMachine machine;
    SdlFramePacer pacer(machine.time());
    pacer.start(60, false);
    runFrames(pacer, machine, frames(100, microseconds(500)), microseconds(200));
    const auto quiet = pacer.lead();
    EXPECT_LT(quiet, milliseconds(3));
    // Sleeps that end 3 ms late on a busy machine count as the frame's time: the frames start
    // earlier and are still presented on time.
    machine.oversleep = microseconds(3000);
    const auto presents = runFrames(pacer, machine, frames(200, microseconds(500)), microseconds(200));
    EXPECT_GE(pacer.lead(), quiet + milliseconds(3));
    for (std::size_t i = 100; i < presents.size(); ++i)
        EXPECT_NEAR(gap(presents, i), kPeriodUs, 0.01) << "frame " << i;
    // Never more than half a period: the input a frame reads stays fresh.
    runFrames(pacer, machine, frames(5, microseconds(30000)), microseconds(200));
    EXPECT_LE(us(pacer.lead()), kPeriodUs / 2 + 0.01);
    // Sixty quick frames later it is short again.
    machine.oversleep = microseconds(0);
    runFrames(pacer, machine, frames(70, microseconds(500)), microseconds(200));
    EXPECT_EQ(pacer.lead(), quiet);
}

// One stall in a second leaves the lead as it was, so the input of that second is not read early
// for it; stalls that come every few frames lengthen it.
TEST(SdlFramePacer, TheLeadLeavesOutTheRareStall) {
    struct Case {
        const char* what;
        int stallEvery; // frames
        bool lengthens;
    };
    const Case cases[] = {
        {"one stall in sixty frames", 60, false}, {"two in sixty", 30, false}, {"six in sixty", 10, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeMachine machine;
        SdlFramePacer pacer(machine.time());
        pacer.start(60, false);
        runFrames(pacer, machine, frames(100, microseconds(500)), microseconds(200));
        const auto quiet = pacer.lead();
        std::vector<microseconds> work = frames(120, microseconds(500));
        for (std::size_t i = 0; i < work.size(); i += std::size_t(c.stallEvery))
            work[i] = microseconds(6000);
        runFrames(pacer, machine, work, microseconds(200));
        EXPECT_EQ(pacer.lead() > quiet + milliseconds(3), c.lengthens)
            << "lead " << us(pacer.lead()) << " us";
    }
}

TEST(SdlFramePacer, RealVsyncIsLeftToWait) {
    FakeMachine machine;
    SdlFramePacer pacer(machine.time());
    pacer.start(60, true);
    // A present that really waits for the refresh takes the rest of the period.
    const auto presents = runFrames(pacer, machine, frames(200, microseconds(1000)), microseconds(15667));
    EXPECT_EQ(machine.sleeps, 0);
    EXPECT_FALSE(pacer.pacingItself());
    // A renderer that claims vsync and never waits is found out and paced.
    SdlFramePacer claimed(machine.time());
    claimed.start(60, true);
    runFrames(claimed, machine, frames(200, microseconds(1000)), microseconds(300));
    EXPECT_TRUE(claimed.pacingItself());
    EXPECT_GT(machine.sleeps, 0);
}

TEST(SdlFramePacer, AfterARestartTheNextFrameIsPresentedAtOnce) {
    FakeMachine machine;
    SdlFramePacer pacer(machine.time());
    pacer.start(60, false);
    runFrames(pacer, machine, frames(10, microseconds(1000)), microseconds(300));
    machine.now += milliseconds(5000); // the window was inactive
    pacer.restart();
    const int sleepsBefore = machine.sleeps;
    pacer.waitToStartFrame();
    pacer.waitToPresent();
    EXPECT_EQ(machine.sleeps, sleepsBefore);
}
