// BoardRecords: the plain rows the board's store hands out and takes in, shared by both databases
// and the routes. No behaviour here; every time is milliseconds since the Unix epoch.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

using Bytes = std::vector<std::uint8_t>;

struct PlayerRecord {
    std::int64_t id = 0;
    std::string name;       // as shown: checked by PlayerNameRule, then NFC (NameKey)
    std::string nameKey;    // NameKey's key, which no other row holds; empty once let go
    bool owned = false;     // a submission under the name was accepted; until then only a claim
    Bytes keyHash, keySalt; // Argon2id of the player's key; the key itself is never stored
    std::string keyPrint;   // KeyPrint of the key; empty until a submission made after boards kept them
    std::int64_t firstUsed = 0;
};

// Removed: accepted, then taken off the boards by an operator (it can be restored). Missing is
// never stored: it is what jobState says of an id it does not know.
enum class JobStatus { Queued = 0, Verifying = 1, Accepted = 2, Refused = 3, Missing = 4, Removed = 5 };

struct Job {
    std::int64_t id = 0;
    Bytes bytes;      // the replay as submitted
    int attempts = 0; // verifiers that took it, this one included
};

struct JobState {
    JobStatus status = JobStatus::Missing;
    int mode = 0;
    std::uint32_t score = 0, frames = 0; // the board's own result once Accepted
    std::string reason;                  // why it was Refused
    std::int64_t playerId = 0;
};

// One stored replay, as the entry and download routes show it.
struct EntryRecord {
    std::int64_t id = 0;
    std::string name;
    int mode = 0;
    std::uint32_t score = 0, frames = 0;
    std::int64_t submitted = 0;
};

struct RankedEntry {
    std::int64_t rank = 0;
    EntryRecord entry;
};

// A best's place in its board: higher scores first, then the earlier replay.
struct BoardKey {
    std::uint32_t score = 0;
    std::int64_t replayId = 0;
    bool operator<(const BoardKey& o) const {
        return score != o.score ? score > o.score : replayId < o.replayId;
    }
};

struct BoardSlice {
    std::int64_t total = 0;           // players with an entry in the mode
    std::vector<RankedEntry> entries; // best first
};

// One job waiting or being verified, as the operator's queue listing shows it.
struct QueuedJob {
    std::int64_t id = 0;
    std::string name;
    int mode = 0;
    JobStatus status = JobStatus::Queued;
    int attempts = 0;
    std::int64_t submitted = 0, leaseUntil = 0;
};

// A refused replay: who sent it, when, and why it was refused.
struct Refusal {
    std::int64_t id = 0;
    std::string name;
    int mode = 0;
    std::int64_t submitted = 0;
    std::string reason;
};

// One operator's action, as the audit table keeps it.
struct AuditRecord {
    std::int64_t id = 0, at = 0;
    std::string action; // remove, restore, ban, unban, ban-key, unban-key
    std::string target; // the entry's id, the name, or for a key the name and its fingerprint
    std::string reason;
};

// What a verifier found for a claimed job.
struct JobOutcome {
    bool accepted = false;
    std::uint32_t score = 0, frames = 0;
    std::string reason; // why it was refused
};
