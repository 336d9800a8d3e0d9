// SqliteStore: the board's embedded database, one file beside the board (WAL journal, a busy
// timeout, every change in one transaction). Several processes may share the file; each holds a
// small pool of connections, one per thread at a time.
#pragma once

#include "board/store/BoardStore.h"

#include <condition_variable>
#include <mutex>
#include <vector>

struct sqlite3;

class SqliteStore : public BoardStore {
public:
    // Null with a one-line reason when the file cannot be opened or its tables made.
    static std::unique_ptr<SqliteStore> open(const std::string& path, std::string& error);
    ~SqliteStore() override;

    std::optional<PlayerRecord> findPlayer(const std::string& name) override;
    bool addPlayer(PlayerRecord& player) override;
    std::int64_t enqueue(std::int64_t playerId, int mode, const Bytes& replay, std::int64_t now,
                         int queueLimit) override;
    std::optional<Job> claimJob(std::int64_t now, std::int64_t leaseMs) override;
    void finishJob(std::int64_t id, const JobOutcome& outcome) override;
    JobState jobState(std::int64_t id) override;
    std::int64_t queuedJobs() override;
    std::int64_t boardVersion(int mode) override;
    BoardSlice board(int mode, int offset, int limit) override;
    std::vector<RankedEntry> playerBests(const std::string& name) override;
    std::vector<BoardKey> boardOrder(int mode) override;
    std::int64_t rankOfBest(int mode, std::int64_t playerId) override;
    std::optional<EntryRecord> entry(std::int64_t id) override;
    std::optional<Bytes> replayBytes(std::int64_t id) override;
    void insertVerified(const std::vector<EntryRecord>& entries) override;
    void eraseEverything() override;

private:
    // A connection borrowed from the pool for one call; given back by its destructor.
    class Lease {
    public:
        explicit Lease(SqliteStore& s);
        ~Lease();
        sqlite3* db;
    private:
        SqliteStore& store;
    };

    explicit SqliteStore(std::string path) : file(std::move(path)) {}
    sqlite3* connect(std::string& error);

    std::string file;
    std::mutex poolLock;
    std::condition_variable poolFree;
    std::vector<sqlite3*> idle;   // owned; closed by the destructor
    int opened = 0;               // connections made so far, at most kMaxConnections
    static constexpr int kMaxConnections = 8;
};
