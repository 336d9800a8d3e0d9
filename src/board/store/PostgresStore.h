// PostgresStore: the board on a shared PostgreSQL database (libpq), so several board processes
// on several machines serve one board and share its verification queue: a job is claimed with
// FOR UPDATE SKIP LOCKED, so two verifiers never take the same one. Each process keeps a small
// pool of connections, one per thread at a time.
#pragma once

#include "board/store/BoardStore.h"
#include "board/store/ConnectionPool.h"

struct pg_conn;

class PostgresStore : public BoardStore {
  public:
    // url: postgresql://... as libpq reads it. Null with a one-line reason when it cannot connect
    // or make the tables.
    static std::unique_ptr<PostgresStore> open(const std::string& url, std::string& error);
    ~PostgresStore() override;

    std::optional<PlayerRecord> findPlayer(const std::string& nameKey) override;
    void recordKeyPrint(std::int64_t playerId, const std::string& keyPrint) override;
    std::int64_t enqueue(std::int64_t playerId, int mode, const Bytes& replay, std::int64_t now,
                         int queueLimit) override;
    std::int64_t enqueueClaim(PlayerRecord& claim, int mode, const Bytes& replay, std::int64_t now,
                              int queueLimit) override;
    std::optional<Job> claimJob(std::int64_t now, std::int64_t leaseMs, int maxAttempts) override;
    bool renewLease(std::int64_t id, std::int64_t until) override;
    void abandonJob(std::int64_t id, const std::string& reason, int maxAttempts) override;
    void finishJob(std::int64_t id, const JobOutcome& outcome) override;
    JobState jobState(std::int64_t id) override;
    std::int64_t queuedJobs() override;
    std::int64_t boardVersion(int mode) override;
    BoardSlice board(int mode, int offset, int limit) override;
    std::vector<RankedEntry> playerBests(const std::string& nameKey) override;
    std::vector<BoardKey> boardOrder(int mode) override;
    std::int64_t rankOfBest(int mode, std::int64_t playerId) override;
    std::optional<EntryRecord> entry(std::int64_t id) override;
    std::optional<Bytes> replayBytes(std::int64_t id) override;
    bool removeEntry(std::int64_t id, const std::string& reason, std::int64_t now) override;
    bool restoreEntry(std::int64_t id, const std::string& reason, std::int64_t now) override;
    bool banName(const std::string& name, const std::string& reason, std::int64_t now) override;
    bool unbanName(const std::string& name, const std::string& reason, std::int64_t now) override;
    std::optional<std::string> nameBan(const std::string& name) override;
    bool banKey(const std::string& keyPrint, const std::string& name, const std::string& reason,
                std::int64_t now) override;
    bool unbanKey(const std::string& keyPrint, const std::string& name, const std::string& reason,
                  std::int64_t now) override;
    std::optional<std::string> keyBan(const std::string& keyPrint) override;
    std::vector<QueuedJob> waitingJobs() override;
    std::vector<Refusal> recentRefusals(int limit) override;
    std::vector<AuditRecord> auditTrail(int limit) override;
    bool backup(const std::string& file, std::string& error) override;
    void insertVerified(const std::vector<EntryRecord>& entries) override;
    void eraseEverything() override;

  private:
    using Pool = ConnectionPool<pg_conn>;
    using Lease = Pool::Lease;

    explicit PostgresStore(std::string url);
    bool setEntryStatus(std::int64_t id, JobStatus from, JobStatus to, const char* action,
                        const std::string& reason, std::int64_t now);
    pg_conn* connect(std::string& error);

    std::string url; // holds the password when the URL does: never logged
    Pool pool;
};
