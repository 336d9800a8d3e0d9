// Whether the drawing helpers helped, from what the caller measured, for any number of them; and
// the runs on one thread that follow when they did not: 8, then 16, up to 512, each after a trial.
#include "render/HelperJudge.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using std::chrono::microseconds;

HelperJudge::Run run(int tasks, int callerRan, long long workedUs, long long waitedUs) {
    HelperJudge::Run r;
    r.tasks = tasks;
    r.callerRan = callerRan;
    r.callerWorked = microseconds(workedUs);
    r.callerWaited = microseconds(waitedUs);
    return r;
}

TEST(HelperJudge, HelpedWhenTheRunEndedSoonerThanTheCallerAlone) {
    struct Case {
        const char* what;
        HelperJudge::Run run;
        bool helped;
    };
    const Case cases[] = {
        {"one helper, waited less than the caller worked", run(2, 1, 1000, 800), true},
        {"one helper, waited a little longer (clock and wake)", run(2, 1, 1000, 1040), true},
        {"one helper, waited twice as long as it worked", run(2, 1, 1000, 2000), false},
        {"seven helpers, the caller wrote one band in eight and waited for the rest", run(8, 1, 500, 1500),
         true},
        {"fifteen helpers, the caller waited ten times its work", run(16, 1, 300, 3000), true},
        {"seven helpers, one of them waited for its core", run(8, 1, 1000, 9000), false},
        {"seven helpers, the caller wrote three of eight and waited", run(8, 3, 3000, 2000), true},
        {"the caller did every task: no helper came", run(8, 8, 4000, 0), false},
        {"the helpers took every task before the caller could", run(4, 0, 2, 900), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(HelperJudge::helped(c.run), c.helped);
    }
}

// Solo runs until the helpers are tried again, counting down as run does.
int soloRuns(HelperJudge& judge) {
    int n = 0;
    while (judge.nextRunSolo() && n < 10000) {
        judge.ranSolo();
        ++n;
    }
    return n;
}

TEST(HelperJudge, FailuresLeaveTheHelpersOutForLongerAndAGoodRunResetsIt) {
    HelperJudge judge;
    const HelperJudge::Run good = run(8, 1, 500, 1500), bad = run(8, 8, 4000, 0);
    for (int i = 0; i < 1000; ++i)
        judge.judge(good);
    EXPECT_FALSE(judge.nextRunSolo()) << "helpers that help are never sent solo";
    judge.judge(bad);
    EXPECT_EQ(soloRuns(judge), HelperJudge::kFirstSoloRuns);
    // A trial of four: three failed runs keep the helpers in, the fourth sends them out for longer.
    int expected = HelperJudge::kFirstSoloRuns;
    for (int failure = 0; failure < 9; ++failure) {
        for (int r = 1; r < HelperJudge::kTrialRuns; ++r) {
            judge.judge(bad);
            ASSERT_FALSE(judge.nextRunSolo()) << "failure " << failure << ", trial run " << r;
        }
        judge.judge(bad);
        expected = std::min(expected * 2, HelperJudge::kMostSoloRuns);
        EXPECT_EQ(soloRuns(judge), expected) << "failure " << failure;
    }
    // One good run in a trial is enough, and the next failure starts from the first length again.
    judge.judge(bad);
    judge.judge(good);
    for (int r = 0; r < HelperJudge::kTrialRuns; ++r)
        judge.judge(good);
    judge.judge(bad);
    EXPECT_EQ(soloRuns(judge), HelperJudge::kFirstSoloRuns);
}

} // namespace
