// HelperJudge: whether the drawing helpers help, from what the caller of each run measured, and
// so whether the next runs go on the caller's thread alone. Owned by DrawWorkers, on the caller's
// thread. Its one rule: the helpers helped when the run ended sooner than the caller alone would
// have ended it, the caller's own time per task standing for everyone's. Where they did not (the
// system gave the process fewer cores than it has threads), runs go solo for a while, then the
// helpers are tried again.
#pragma once

#include <chrono>

class HelperJudge {
  public:
    using Duration = std::chrono::steady_clock::duration;
    // What the caller of a run with helpers saw.
    struct Run {
        int tasks = 0;           // in the run
        int callerRan = 0;       // of them, on the caller's thread
        Duration callerWorked{}; // from publishing the run to finding no task left
        Duration callerWaited{}; // from then until the helpers' last task ended
    };

    // Runs after a run the helpers did not help, before they are tried again: doubles each time
    // they fail again, so that on a machine that stays busy a failed try is one frame in hundreds.
    static constexpr int kFirstSoloRuns = 8;
    static constexpr int kMostSoloRuns = 512;
    // Runs with the helpers after runs on one thread, before they are judged to have failed again.
    static constexpr int kTrialRuns = 4;

    static bool helped(const Run& run);
    // After a run with the helpers.
    void judge(const Run& run);
    // Whether the next run goes on the caller's thread alone; without counting it.
    bool nextRunSolo() const { return soloRunsLeft > 0; }
    // Counts a run that went solo.
    void ranSolo() {
        if (soloRunsLeft > 0)
            --soloRunsLeft;
    }

  private:
    int soloRunsLeft = 0;              // runs still to go on the caller's thread alone
    int soloRunsNext = kFirstSoloRuns; // how many when the helpers next fail
    int trialRunsLeft = 0;             // runs left to show the helpers help again
};
