// PostgresStore: the board on a shared PostgreSQL database (libpq), so several board processes
// on several machines serve one board and share its verification queue: a job is claimed with
// FOR UPDATE SKIP LOCKED, so two verifiers never take the same one. Each process keeps a small
// pool of connections, one per thread at a time.
#pragma once

#include "board/store/BoardStore.h"

#include <condition_variable>
#include <mutex>
#include <vector>

struct pg_conn;

class PostgresStore : public BoardStore {
public:
    // url: postgresql://... as libpq reads it. Null with a one-line reason when it cannot connect
    // or make the tables.
    static std::unique_ptr<PostgresStore> open(const std::string& url, std::string& error);
    ~PostgresStore() override;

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
    // A connection borrowed from the pool for one call; given back by its destructor (dropped
    // instead when it broke, so the next call connects afresh).
    class Lease {
    public:
        explicit Lease(PostgresStore& s);
        ~Lease();
        pg_conn* db;
    private:
        PostgresStore& store;
    };

    explicit PostgresStore(std::string u) : url(std::move(u)) {}
    pg_conn* connect(std::string& error);

    std::string url; // holds the password when the URL does: never logged
    std::mutex poolLock;
    std::condition_variable poolFree;
    std::vector<pg_conn*> idle; // owned; closed by the destructor
    int opened = 0;
    static constexpr int kMaxConnections = 8;
};
