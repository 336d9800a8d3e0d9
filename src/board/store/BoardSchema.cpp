/*
 * Builds the board's CREATE statements by filling braced placeholders in two text constants, as
 * plain text before any SQL runs. tables() puts the players table first, since replays and bests
 * refer to it, then fills the job states and the dialect's words into the rest. withStates() also
 * serves the stores' queries, so a query and the partial index on waiting jobs spell the states
 * with the same numbers.
 */
#include "board/store/BoardSchema.h"

namespace {

void replaceAll(std::string& text, const std::string& word, const std::string& with) {
    // The search resumes after the inserted text, so a replacement that holds the word itself
    // cannot loop. An empty word would match without end and must not be passed.
    for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + with.size()))
        text.replace(at, word.size(), with);
}

// Rows store these numbers, so a JobStatus value must keep its meaning once a board exists.
std::string number(JobStatus s) {
    return std::to_string(static_cast<int>(s));
}

// A verifying job holds its verifier's lease until lease_until (ms); a refused replay keeps its
// reason and drops its bytes. bests holds each player's best accepted replay per mode (ties keep
// the earlier one); board_versions counts a mode's changes and its players. bans holds the names
// an operator banned, key_bans the keys (by fingerprint), audit every operator's change.
constexpr const char* kPlayerColumns = R"((
    id {rowKey},
    name TEXT NOT NULL,
    key_hash {bytes} NOT NULL,
    key_salt {bytes} NOT NULL,
    first_used {integer} NOT NULL,
    name_key TEXT,
    owned INTEGER NOT NULL DEFAULT 1,
    key_print TEXT))";

// replays_waiting covers queued and verifying rows alone, so it stays small while finished replays
// pile up. The board_versions rows are seeded once: ON CONFLICT DO NOTHING keeps the counts of a
// board already in use.
constexpr const char* kTables = R"(
CREATE TABLE IF NOT EXISTS replays (
    id {rowKey},
    player_id {integer} NOT NULL REFERENCES players(id),
    mode INTEGER NOT NULL,
    bytes {bytes},
    submitted {integer} NOT NULL,
    status INTEGER NOT NULL,
    score {integer} NOT NULL DEFAULT 0,
    frames {integer} NOT NULL DEFAULT 0,
    reason TEXT NOT NULL DEFAULT '',
    lease_until {integer} NOT NULL DEFAULT 0);
CREATE INDEX IF NOT EXISTS replays_waiting ON replays (id) WHERE status IN ({queued}, {verifying});
CREATE TABLE IF NOT EXISTS bests (
    mode INTEGER NOT NULL,
    player_id {integer} NOT NULL REFERENCES players(id),
    replay_id {integer} NOT NULL REFERENCES replays(id),
    score {integer} NOT NULL,
    PRIMARY KEY (mode, player_id));
CREATE INDEX IF NOT EXISTS bests_order ON bests (mode, score DESC, replay_id);
CREATE INDEX IF NOT EXISTS bests_player ON bests (player_id);
CREATE TABLE IF NOT EXISTS board_versions (
    mode INTEGER PRIMARY KEY,
    version {integer} NOT NULL,
    total {integer} NOT NULL);
CREATE INDEX IF NOT EXISTS replays_player ON replays (player_id, mode);
CREATE TABLE IF NOT EXISTS bans (
    name TEXT PRIMARY KEY,
    reason TEXT NOT NULL,
    since {integer} NOT NULL);
CREATE TABLE IF NOT EXISTS key_bans (
    key_print TEXT PRIMARY KEY,
    reason TEXT NOT NULL,
    since {integer} NOT NULL);
CREATE TABLE IF NOT EXISTS audit (
    id {rowKey},
    at {integer} NOT NULL,
    action TEXT NOT NULL,
    target TEXT NOT NULL,
    reason TEXT NOT NULL);
INSERT INTO board_versions VALUES (0, 0, 0), (1, 0, 0), (2, 0, 0) ON CONFLICT DO NOTHING;
)";

} // namespace

std::string BoardSchema::withStates(std::string sql) {
    replaceAll(sql, "{queued}", number(JobStatus::Queued));
    replaceAll(sql, "{verifying}", number(JobStatus::Verifying));
    replaceAll(sql, "{accepted}", number(JobStatus::Accepted));
    replaceAll(sql, "{refused}", number(JobStatus::Refused));
    replaceAll(sql, "{removed}", number(JobStatus::Removed));
    return sql;
}

namespace {

// States are not filled here: a text holding {queued} needs withStates() too, as tables() does.
std::string inDialect(std::string sql, const BoardSchema::Dialect& d) {
    replaceAll(sql, "{rowKey}", d.rowKey);
    replaceAll(sql, "{integer}", d.integer);
    replaceAll(sql, "{bytes}", d.bytes);
    return sql;
}

} // namespace

std::string BoardSchema::playerColumns(const Dialect& d) {
    return inDialect(kPlayerColumns, d);
}

std::string BoardSchema::tables(const Dialect& d) {
    return "CREATE TABLE IF NOT EXISTS players " + playerColumns(d) + ";" + inDialect(withStates(kTables), d);
}
