// Verification in child processes: a verifier killed mid-job, a replay that crashes every
// verifier, a board that died holding a job. Stand-in verifier programs (small shell scripts)
// hang or crash on cue; the healthy ones are the board's own program.
#include "BoardFixture.h"

#include "board/http/BoardClock.h"

#include <chrono>
#include <csignal>
#include <sys/stat.h>

using boardtest::BoardFixture;
using boardtest::fromStart;
using boardtest::key;

namespace {

using SteadyClock = std::chrono::steady_clock;

std::string writeScript(const std::filesystem::path& folder, const std::string& name,
                        const std::string& body) {
    const std::filesystem::path path = folder / name;
    // The stream closes at the end of this statement, so the script is complete before it is made
    // executable and run.
    std::ofstream(path) << "#!/bin/sh\n" << body;
    ::chmod(path.c_str(), 0755);
    return path.string();
}

double secondsSince(SteadyClock::time_point start) {
    return std::chrono::duration<double>(SteadyClock::now() - start).count();
}

} // namespace

// mkdir succeeds for one caller only, so the script hangs exactly once. Its exec puts sleep in the
// shell's place under the same pid, so the kill below hits the hanging process itself and leaves
// no child of it behind.
TEST_F(BoardFixture, AKilledVerifiersJobIsVerifiedByItsReplacementWithinTenSeconds) {
    // The first verifier started takes its job and hangs, as one stuck mid-game would; every one
    // after it is the real thing.
    config.verifierProgram = writeScript(folder, "hangs-once",
                                         "if mkdir \"" + folder.string() +
                                             "/hung\" 2>/dev/null; then exec sleep 600; fi\n"
                                             "exec " KAVORYN_BOARD_PROGRAM " \"$@\"\n");
    // With a single worker the hanging verifier is sure to get the job, and the first pid is the
    // one to kill.
    config.verifyWorkers = 1;
    startBoard();
    const std::string& replay = fromStart(2); // recorded here, before any verifier runs
    int status = 0;
    std::string body;
    // The submission waits for its verdict, so it needs a thread of its own while this one does
    // the killing. Both variables are read only after the join, so they need no lock.
    std::thread submitter([&] {
        const httplib::Result r = submit(replay, "Survivor", key('s'));
        status = r ? r->status : -1;
        body = r ? r->body : "no answer";
    });
    pid_t hung = 0;
    // Waits at most 200 times 25 ms, five seconds, for job 1 to be handed over.
    for (int i = 0; i < 200 && hung == 0; ++i) {
        if (store->jobState(1).status == JobStatus::Verifying)
            hung = server->verifier()->childPids()[0];
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    ASSERT_GT(hung, 0) << "the job was never handed to the hanging verifier";
    // Lets the script settle into its sleep, so the kill lands on a hanging verifier and not on
    // one still starting.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const auto killed = SteadyClock::now();
    ASSERT_EQ(::kill(hung, SIGKILL), 0);
    submitter.join();
    const double took = secondsSince(killed);
    EXPECT_EQ(status, 201) << body;
    EXPECT_LT(took, 10.0) << "the killed verifier's job waited " << took << " s";
    std::printf("killed verifier's job verified %.2f s after the kill\n", took);
    EXPECT_NE(server->verifier()->childPids()[0], hung) << "the dead verifier was not replaced";
    // Exactly one: the replacement must have finished the job without dying.
    EXPECT_EQ(server->verifier()->counts().verifierDeaths.load(), 1u);
}

TEST_F(BoardFixture, AReplayThatCrashesEveryVerifierIsRefusedAfterItsAttempts) {
    // head waits for a byte on descriptor 3, so the script dies once something has been sent to it
    // and not at start. $$ is the shell's own pid, and SIGSEGV is the signal 11 named in the
    // refusal.
    config.verifierProgram = writeScript(folder, "crashes", "head -c 1 <&3 >/dev/null\nkill -SEGV $$\n");
    // With two workers the attempts must be counted for the job and not for each worker: three
    // deaths in all, whichever worker had it.
    config.verifyWorkers = 2;
    startBoard();
    const httplib::Result answer = submit(fromStart(0), "Crasher", key('c'));
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 422) << answer->body;
    EXPECT_EQ(json(answer)["error"], "the replay stopped its verifier 3 times (last: killed by signal 11)");
    EXPECT_EQ(server->verifier()->counts().verifierDeaths.load(), 3u)
        << "tried more or fewer times than its attempts";
}

TEST_F(BoardFixture, AJobHeldByABoardThatDiedIsVerifiedOnceItsLeaseRunsOut) {
    std::string error;
    // The store is opened by hand because the job must be queued and claimed before a server
    // exists to take it.
    store = openBoardStore(config.db, error);
    ASSERT_TRUE(store) << error;
    store->eraseEverything();
    PlayerRecord p;
    p.name = "Orphan";
    p.nameKey = "orphan";
    // The player goes straight into the queue without passing the upload route, so these bytes
    // need not belong to any real key.
    p.keyHash = p.keySalt = Bytes{1};
    const std::string& replay = fromStart(1);
    const std::int64_t id =
        store->enqueueClaim(p, 1, Bytes(replay.begin(), replay.end()), BoardClock::nowMs(), 64);
    ASSERT_GT(id, 0);
    // A board claims it and is never heard from again.
    const auto claimed = SteadyClock::now();
    // This is attempt 1, and its lease starts now. The stopwatch was started just before, so the
    // time measured cannot come out shorter than the lease lasted.
    ASSERT_TRUE(store->claimJob(BoardClock::nowMs(), config.leaseMs, config.verifyAttempts));
    // Closes the store without giving the job back, so the claim stays in the database as a dead
    // board would leave it.
    store.reset();

    BoardConfig& c = config;
    store = openBoardStore(c.db, error);
    ASSERT_TRUE(store) << error;
    server = std::make_unique<BoardServer>(c, *store, nullptr);
    ASSERT_TRUE(server->start(error)) << error;
    // run() serves until the server stops, so it gets its own thread, after start() has succeeded.
    serving = std::thread([this] { server->run(); });
    // Attempt 2 marks the second claim. Accepted counts as well, since a quick verification may
    // finish between two polls and the job would then no longer be waiting.
    auto claimedAgain = [&] {
        for (const QueuedJob& j : store->waitingJobs())
            if (j.id == id && j.attempts == 2)
                return true;
        return store->jobState(id).status == JobStatus::Accepted;
    };
    while (!claimedAgain() && secondsSince(claimed) < 20)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const double took = secondsSince(claimed);
    // Half a second of slack is allowed: a lease of 5000 ms would demand at least 4.5 s.
    EXPECT_GE(took, c.leaseMs / 1000.0 - 0.5) << "claimed again while its lease held";
    EXPECT_LT(took, 10.0) << "a dead board's job waited " << took << " s to be claimed again";
    JobState state;
    // The last state is kept for the check and its reason below. The 60 seconds run from the first
    // claim, not from here.
    while ((state = store->jobState(id)).status != JobStatus::Accepted && secondsSince(claimed) < 60)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(state.status, JobStatus::Accepted) << state.reason;
    std::printf("a dead board's job claimed again %.2f s and verified %.2f s after it was first claimed\n",
                took, secondsSince(claimed));
}
