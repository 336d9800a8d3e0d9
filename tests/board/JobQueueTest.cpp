// The verification queue's leases and attempts, on the real store (SQLite here, PostgreSQL under
// run-postgres.sh) with the clock passed in: every time below is a made-up millisecond.
#include "BoardFixture.h"
#include "board/identity/NameKey.h"

#include <sqlite3.h>

using boardtest::BoardFixture;

namespace {

// In milliseconds, the unit of the clock values passed to claimJob and renewLease.
constexpr std::int64_t kLease = 8000;
// How many times a job may be claimed before it is refused.
constexpr int kAttempts = 3;

// Puts one waiting job for a made-up player into the store and returns its id. The key hash and
// salt are one-byte fillers, as no key is checked here. The check is an EXPECT because ASSERT can
// only be used in functions that return void.
std::int64_t queueOne(BoardStore& store) {
    PlayerRecord p;
    p.name = "Queued";
    p.nameKey = "queued";
    p.keyHash = p.keySalt = Bytes{1};
    const std::int64_t id = store.enqueueClaim(p, 0, Bytes{1, 2, 3}, 1000, 64);
    EXPECT_GT(id, 0);
    return id;
}

} // namespace

TEST_F(BoardFixture, AClaimedJobIsClaimedAgainOnlyOnceItsLeaseRunsOut) {
    std::string error;
    store = openBoardStore(config.db, error);
    ASSERT_TRUE(store) << error;
    store->eraseEverything();
    const std::int64_t id = queueOne(*store);

    // Claimed at 10000 for 8000 ms, so the lease runs to 18000. The claim itself counts as the
    // first attempt.
    const std::optional<Job> first = store->claimJob(10000, kLease, kAttempts);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->id, id);
    EXPECT_EQ(first->attempts, 1);
    EXPECT_EQ(first->bytes, (Bytes{1, 2, 3}));
    // 17999, one millisecond before the lease ends.
    EXPECT_FALSE(store->claimJob(10000 + kLease - 1, kLease, kAttempts)) << "claimed while its lease held";

    // A renewed lease holds past the first one's end.
    EXPECT_TRUE(store->renewLease(id, 20000 + kLease));
    // renewLease takes the new end as a point in time, not a length: here 28000. At 18001 the
    // first lease would have run out, so nothing but the renewal can hold the job back; at 28001
    // it is free again and the next claim makes it attempt 2.
    EXPECT_FALSE(store->claimJob(10000 + kLease + 1, kLease, kAttempts)) << "the renewal did not hold";
    const std::optional<Job> second = store->claimJob(20000 + kLease + 1, kLease, kAttempts);
    ASSERT_TRUE(second) << "a job whose lease ran out was not claimed again";
    EXPECT_EQ(second->attempts, 2);

    // An outcome whose first field is false refuses the job. After that there is no lease to
    // extend, and renewLease reports so by returning false.
    store->finishJob(id, JobOutcome{false, 0, 0, "differs"});
    EXPECT_FALSE(store->renewLease(id, 99999)) << "a finished job's lease was renewed";
    EXPECT_EQ(store->jobState(id).status, JobStatus::Refused);
}

TEST_F(BoardFixture, AJobThatStopsItsVerifierEveryTimeIsRefusedAfterItsAttempts) {
    std::string error;
    store = openBoardStore(config.db, error);
    ASSERT_TRUE(store) << error;
    struct Case {
        const char* name;
        bool abandoned; // the verifier said it stopped; otherwise its lease simply runs out
    };
    // Both ways of stopping must end the same, apart from the reason given. The store is emptied
    // for each case so that the claim can find only that case's job.
    for (const Case& c :
         {Case{"the verifier reports each stop", true}, Case{"the verifier vanishes each time", false}}) {
        SCOPED_TRACE(c.name);
        store->eraseEverything();
        const std::int64_t id = queueOne(*store);
        std::int64_t now = 10000;
        // The clock moves just past each lease: claims at 10000, 18001 and 26002, and the one
        // after the loop at 34003. The abandoned case uses the same times, though there the job
        // has already been given back.
        for (int attempt = 1; attempt <= kAttempts; ++attempt) {
            const std::optional<Job> job = store->claimJob(now, kLease, kAttempts);
            ASSERT_TRUE(job) << "attempt " << attempt << " found nothing to claim";
            EXPECT_EQ(job->attempts, attempt);
            if (c.abandoned) {
                // Attempts 1 and 2 put the job back in the queue; on the third, with the limit
                // reached, the same call refuses it.
                store->abandonJob(id, "the verifier stopped on signal 11", kAttempts);
                EXPECT_EQ(store->jobState(id).status,
                          attempt < kAttempts ? JobStatus::Queued : JobStatus::Refused)
                    << "after attempt " << attempt;
            }
            now += kLease + 1;
        }
        // Has to come before the state is read. In the vanishing case nothing has been said to the
        // store since the third claim, so this is the first call made after the last lease has run
        // out.
        EXPECT_FALSE(store->claimJob(now, kLease, kAttempts)) << "tried a fourth time";
        const JobState state = store->jobState(id);
        EXPECT_EQ(state.status, JobStatus::Refused);
        EXPECT_EQ(state.reason, c.abandoned ? "the verifier stopped on signal 11" : BoardStore::kLeaseRanOut);
        // Once a job is refused its replay is no longer held, while its status and reason can
        // still be read.
        EXPECT_FALSE(store->replayBytes(id)) << "a refused replay's bytes are kept";
    }
}

TEST_F(BoardFixture, ABoardPageAndItsTotalAgreeAtEveryOffset) {
    std::string error;
    store = openBoardStore(config.db, error);
    ASSERT_TRUE(store) << error;
    store->eraseEverything();
    // The third value of a row is its board. A's second row belongs to board 1 and must not show
    // up in board 2, whose total is therefore 3.
    store->insertVerified(
        {{0, "A", 2, 300, 10, 1}, {0, "B", 2, 200, 10, 2}, {0, "C", 2, 100, 10, 3}, {0, "A", 1, 50, 10, 4}});
    struct Case {
        int offset, limit;
        std::vector<std::string> names;
    };
    // Offsets 3 and 50 lie at and beyond the end of the three entries: the page is empty, yet the
    // total must still be 3.
    for (const Case& c : {Case{0, 100, {"A", "B", "C"}}, Case{1, 1, {"B"}}, Case{2, 5, {"C"}}, Case{3, 5, {}},
                          Case{50, 5, {}}}) {
        SCOPED_TRACE("offset " + std::to_string(c.offset) + " limit " + std::to_string(c.limit));
        const BoardSlice slice = store->board(2, c.offset, c.limit);
        EXPECT_EQ(slice.total, 3) << "the total is lost when the page has no rows";
        // An ASSERT, because the loop below indexes entries by the expected count.
        ASSERT_EQ(slice.entries.size(), c.names.size());
        for (std::size_t i = 0; i < c.names.size(); ++i) {
            EXPECT_EQ(slice.entries[i].entry.name, c.names[i]);
            // Ranks count from 1 over the whole board, not the page: with offset 1 the first row,
            // B, has rank 1 + 0 + 1 = 2.
            EXPECT_EQ(slice.entries[i].rank, c.offset + static_cast<std::int64_t>(i) + 1);
        }
    }
    EXPECT_EQ(store->board(0, 0, 10).total, 0);
}

// A board file made before jobs counted their attempts and players' keys had fingerprints still
// opens, and its waiting job is verified like a new one.
TEST(SqliteStoreUpgrade, ABoardFileWithoutAttemptsOrFingerprintsGainsTheColumnsAndKeepsItsRows) {
    namespace fs = std::filesystem;
    // mkdtemp overwrites the XXXXXX in place, which is why the pattern is a string that can be
    // modified.
    std::string pattern = (fs::temp_directory_path() / "kavoryn-board-old-XXXXXX").string();
    const fs::path folder = mkdtemp(pattern.data());
    const std::string file = (folder / "old.sqlite").string();
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    // The old tables are written through SQLite directly, because the store would create them in
    // its present form. The replay takes the default lease_until of 0, so its job can be claimed
    // at once.
    ASSERT_EQ(
        sqlite3_exec(
            db,
            "CREATE TABLE players (id INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE, key_hash BLOB NOT "
            "NULL, key_salt BLOB NOT NULL, first_used INTEGER NOT NULL);"
            "CREATE TABLE replays (id INTEGER PRIMARY KEY, player_id INTEGER NOT NULL REFERENCES "
            "players(id), mode INTEGER NOT NULL, bytes BLOB, submitted INTEGER NOT NULL, status INTEGER "
            "NOT NULL, score INTEGER NOT NULL DEFAULT 0, frames INTEGER NOT NULL DEFAULT 0, reason TEXT "
            "NOT NULL DEFAULT '', lease_until INTEGER NOT NULL DEFAULT 0);"
            "INSERT INTO players VALUES (1, 'Old', x'01', x'01', 5);"
            "INSERT INTO replays (player_id, mode, bytes, submitted, status) VALUES (1, 2, x'0102', 6, 0);",
            nullptr, nullptr, nullptr),
        SQLITE_OK);
    // Closed before the store opens the same file, so the two connections never overlap.
    sqlite3_close(db);

    std::string error;
    std::unique_ptr<BoardStore> store = openBoardStore(file, error);
    ASSERT_TRUE(store) << error;
    // An attempt count of 1 after this claim means the added column started at 0 for the old row.
    const std::optional<Job> job = store->claimJob(100, kLease, kAttempts);
    ASSERT_TRUE(job);
    EXPECT_EQ(job->attempts, 1);
    EXPECT_EQ(job->bytes, (Bytes{1, 2}));
    // Its players gain an empty fingerprint, filled once and then kept.
    ASSERT_TRUE(store->findPlayer(NameKey::of("Old").key));
    // The old players table has no column for a name key, yet a lookup by key must find its row.
    EXPECT_EQ(store->findPlayer(NameKey::of("Old").key)->keyPrint, "");
    store->recordKeyPrint(1, "first");
    // The second call must leave the first value in place.
    store->recordKeyPrint(1, "second");
    EXPECT_EQ(store->findPlayer(NameKey::of("Old").key)->keyPrint, "first");
    // Closes the file before it is opened again. The second open meets columns that already exist,
    // and SQLite reports an error if a column is added twice, so the upgrade has to notice that
    // they are there.
    store.reset();
    std::string again;
    EXPECT_TRUE(openBoardStore(file, again)) << "a second start failed to open the upgraded file: " << again;
    fs::remove_all(folder);
}
