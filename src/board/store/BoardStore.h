// BoardStore: everything the board keeps, behind one interface so SQLite and PostgreSQL are
// interchangeable. Owned by the board program; every call is safe from any thread and from
// several processes on one database, since verification jobs wait in the database itself.
#pragma once

#include "board/store/BoardRecords.h"
#include "board/store/StoreError.h"

#include <atomic>
#include <memory>
#include <optional>
#include <string>

class BoardStore {
  public:
    virtual ~BoardStore() = default;

    // Why a job is refused when its verifier's lease ran out on every attempt it had.
    static constexpr const char* kLeaseRanOut =
        "the replay's verification stopped without a verdict every time it was tried";

    // --- players ---
    // The owner of the name key, or the claim holding it while its first submissions are verified.
    virtual std::optional<PlayerRecord> findPlayer(const std::string& nameKey) = 0;
    // Keeps the fingerprint of the key that proved itself the player's (a claim's, or an owner's
    // from a board older than fingerprints); a player's key never changes, so one kept stays.
    virtual void recordKeyPrint(std::int64_t playerId, const std::string& keyPrint) = 0;

    // --- the verification queue ---
    // Stores the replay as Queued for the player (owner or claim) and returns its id; 0 when
    // queueLimit jobs already wait, kNameLetGo when the claim let its name go meanwhile (its last
    // submission was refused): look the name up again.
    virtual std::int64_t enqueue(std::int64_t playerId, int mode, const Bytes& replay, std::int64_t now,
                                 int queueLimit) = 0;
    // A first submission under a name key nobody holds: the claim (owned false; its id set) and its
    // job in one transaction, so a full queue keeps no claim. 0 when the queue is full, kNameLetGo
    // when another claim took the key first: look again.
    virtual std::int64_t enqueueClaim(PlayerRecord& claim, int mode, const Bytes& replay, std::int64_t now,
                                      int queueLimit) = 0;
    static constexpr std::int64_t kNameLetGo = -1;
    // The oldest Queued job (or one whose verifier's lease ran out), now Verifying until
    // now + leaseMs with one more attempt counted; nullopt when none waits. A job whose lease ran
    // out on its maxAttempts-th attempt is Refused instead: it stops every verifier that takes it.
    virtual std::optional<Job> claimJob(std::int64_t now, std::int64_t leaseMs, int maxAttempts) = 0;
    // The verifier still works on the job: its lease now ends at `until`. False when the job is no
    // longer Verifying (finished, or refused by another process).
    virtual bool renewLease(std::int64_t id, std::int64_t until) = 0;
    // The verifier stopped without a verdict (it crashed, or was killed): the job is Queued again,
    // or Refused with `reason` once it has had maxAttempts attempts.
    virtual void abandonJob(std::int64_t id, const std::string& reason, int maxAttempts) = 0;
    // An accepted job makes its claim the name's owner and becomes the player's best in its mode
    // when it beats it. A refused job (here, by claimJob or by abandonJob) lets the claim's name go
    // unless another of its jobs waits.
    virtual void finishJob(std::int64_t id, const JobOutcome& outcome) = 0;
    virtual JobState jobState(std::int64_t id) = 0;
    // Jobs waiting or being verified, across every process (what queueLimit is held against).
    virtual std::int64_t queuedJobs() = 0;

    // --- reading the boards (accepted replays only) ---
    // Changes whenever the mode's board does; a page cached under one version is current while
    // the version holds.
    virtual std::int64_t boardVersion(int mode) = 0;
    virtual BoardSlice board(int mode, int offset, int limit) = 0;
    // The best per mode of the player owning the name key (rank left 0: RankIndex gives it);
    // empty when the player has none.
    virtual std::vector<RankedEntry> playerBests(const std::string& nameKey) = 0;
    // Every best of the mode as (score, replay id), best first: what a rank is counted over.
    virtual std::vector<BoardKey> boardOrder(int mode) = 0;
    // Counted in the database, exact at once (a submission's answer); 0 when none.
    virtual std::int64_t rankOfBest(int mode, std::int64_t playerId) = 0;
    virtual std::optional<EntryRecord> entry(std::int64_t id) = 0;
    virtual std::optional<Bytes> replayBytes(std::int64_t id) = 0;

    // --- the operator's (kavoryn-board admin) ---
    // Each change is written to the audit table in the same transaction, and moves the mode's
    // board version, so every process serving the board shows it at its next version check.
    // Takes an accepted entry off the boards (the player's next best takes its place); false
    // when no accepted entry has that id.
    virtual bool removeEntry(std::int64_t id, const std::string& reason, std::int64_t now) = 0;
    // Puts a removed entry back; false when no removed entry has that id.
    virtual bool restoreEntry(std::int64_t id, const std::string& reason, std::int64_t now) = 0;
    // Names are banned by their key (NameKey), so every spelling that is one with a banned name is
    // banned with it; the audit names the key. False when the name is already banned (ban) or not
    // banned (unban).
    virtual bool banName(const std::string& name, const std::string& reason, std::int64_t now) = 0;
    virtual bool unbanName(const std::string& name, const std::string& reason, std::int64_t now) = 0;
    // The ban's reason when the name is banned.
    virtual std::optional<std::string> nameBan(const std::string& name) = 0;
    // A key banned by its fingerprint, under every name; `name` is the one it was found through,
    // for the audit. False when the key is already banned (ban) or not banned (unban).
    virtual bool banKey(const std::string& keyPrint, const std::string& name, const std::string& reason,
                        std::int64_t now) = 0;
    virtual bool unbanKey(const std::string& keyPrint, const std::string& name, const std::string& reason,
                          std::int64_t now) = 0;
    // The ban's reason when the key is banned.
    virtual std::optional<std::string> keyBan(const std::string& keyPrint) = 0;
    // What the audit names a key by: the name it was found through, then its fingerprint.
    static std::string keyTarget(const std::string& name, const std::string& keyPrint) {
        return name + " key " + keyPrint;
    }
    virtual std::vector<QueuedJob> waitingJobs() = 0;
    virtual std::vector<Refusal> recentRefusals(int limit) = 0; // newest first
    virtual std::vector<AuditRecord> auditTrail(int limit) = 0; // newest first
    // A consistent copy of the whole database in `file` (which must not exist yet), taken while
    // boards keep serving; false with a reason when it cannot be (PostgreSQL: use pg_dump).
    virtual bool backup(const std::string& file, std::string& error) = 0;

    // --- benchmarks and tests only ---
    // Stores a replay as already verified, with no bytes checked: fills a board quickly. Names are
    // taken as given and keyed; one that is one with an earlier name joins that player.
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
