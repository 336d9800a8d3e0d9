// BoardStore: everything the board keeps, behind one interface so SQLite and PostgreSQL are
// interchangeable. Owned by the board program; every call is safe from any thread and from
// several processes on one database, since verification jobs wait in the database itself.
#pragma once

#include "board/store/BoardRecords.h"

#include <atomic>
#include <memory>
#include <optional>
#include <string>

class BoardStore {
public:
    virtual ~BoardStore() = default;

    // --- players ---
    virtual std::optional<PlayerRecord> findPlayer(const std::string& name) = 0;
    // False when the name is already held (another process may have won the race).
    virtual bool addPlayer(PlayerRecord& player) = 0;

    // --- the verification queue ---
    // Stores the replay as Queued and returns its id; 0 when queueLimit jobs already wait.
    virtual std::int64_t enqueue(std::int64_t playerId, int mode, const Bytes& replay, std::int64_t now,
                                 int queueLimit) = 0;
    // The oldest Queued job (or one whose verifier's lease ran out), now Verifying until
    // now + leaseMs; nullopt when none waits.
    virtual std::optional<Job> claimJob(std::int64_t now, std::int64_t leaseMs) = 0;
    // Accepted jobs also become the player's best in their mode when they beat it.
    virtual void finishJob(std::int64_t id, const JobOutcome& outcome) = 0;
    virtual JobState jobState(std::int64_t id) = 0;
    // Jobs waiting or being verified, across every process (what queueLimit is held against).
    virtual std::int64_t queuedJobs() = 0;

    // --- reading the boards (accepted replays only) ---
    // Changes whenever the mode's board does; a page cached under one version is current while
    // the version holds.
    virtual std::int64_t boardVersion(int mode) = 0;
    virtual BoardSlice board(int mode, int offset, int limit) = 0;
    // The player's best per mode (rank left 0: RankIndex gives it); empty when the player has none.
    virtual std::vector<RankedEntry> playerBests(const std::string& name) = 0;
    // Every best of the mode as (score, replay id), best first: what a rank is counted over.
    virtual std::vector<BoardKey> boardOrder(int mode) = 0;
    // Counted in the database, exact at once (a submission's answer); 0 when none.
    virtual std::int64_t rankOfBest(int mode, std::int64_t playerId) = 0;
    virtual std::optional<EntryRecord> entry(std::int64_t id) = 0;
    virtual std::optional<Bytes> replayBytes(std::int64_t id) = 0;

    // --- benchmarks and tests only ---
    // Stores a replay as already verified, with no bytes checked: fills a board quickly.
    virtual void insertVerified(const std::vector<EntryRecord>& entries) = 0;
    // Empties every table, so a database shared by a test run starts each test the same.
    virtual void eraseEverything() = 0;

    // Board changes made through this object: a page cached here is stale at once when this
    // moves, without asking the database.
    std::uint64_t localChanges() const { return changes.load(std::memory_order_acquire); }

protected:
    void noteChange() { changes.fetch_add(1, std::memory_order_acq_rel); }

private:
    std::atomic<std::uint64_t> changes{0};
};
