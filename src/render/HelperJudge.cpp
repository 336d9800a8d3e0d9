#include "render/HelperJudge.h"

#include <algorithm>

namespace {
// What the clock reads and a thread's wake add to a run that went well, on top of the work.
constexpr std::chrono::microseconds kSlack{50};
} // namespace

bool HelperJudge::helped(const Run& run) {
    // The caller did every task: the helpers never came, or came too late for any.
    if (run.callerRan >= run.tasks)
        return false;
    // The helpers took every task before the caller could claim one: they were running.
    if (run.callerRan <= 0)
        return true;
    // Alone, the caller would have run every task at its own pace. With one helper that is
    // "waited less than it worked"; with seven the caller writes one band in eight and then
    // rightly waits for the others longer than it worked, and the run still ends far sooner.
    const Duration alone = run.callerWorked / run.callerRan * run.tasks;
    return run.callerWorked + run.callerWaited <= alone + kSlack;
}

void HelperJudge::judge(const Run& run) {
    if (helped(run)) {
        trialRunsLeft = 0;
        soloRunsNext = kFirstSoloRuns;
        return;
    }
    // Helpers that slept through the runs on one thread (and a core the system let idle) need a
    // few runs to be quick again: a trial fails only when none of its runs went well.
    if (trialRunsLeft > 0 && --trialRunsLeft > 0)
        return;
    soloRunsLeft = soloRunsNext;
    soloRunsNext = std::min(soloRunsNext * 2, kMostSoloRuns);
    trialRunsLeft = kTrialRuns;
}
