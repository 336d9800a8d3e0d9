// BoardSchema: the board's tables, written once for both databases, and the job states spelt
// into SQL text by name. Owned by the stores, which make the tables on every start when missing.
// The one rule: a dialect differs only by the few words in Dialect; the tables and their meanings
// are the same, so the two stores answer alike.
#pragma once

#include "board/store/BoardRecords.h"

#include <string>

namespace BoardSchema {

struct Dialect {
    const char* rowKey;  // an id column that numbers itself
    const char* integer; // a 64-bit integer
    const char* bytes;   // a byte string
};
inline constexpr Dialect kSqlite{"INTEGER PRIMARY KEY", "INTEGER", "BLOB"};
inline constexpr Dialect kPostgres{"BIGSERIAL PRIMARY KEY", "BIGINT", "BYTEA"};

// Replaces {queued}, {verifying}, {accepted}, {refused} and {removed} with JobStatus's numbers, so no SQL
// text holds a bare state. Call it once per statement text (a static), not per query.
std::string withStates(std::string sql);

// The CREATE statements for a dialect, safe to run on a database that already has them.
std::string tables(const Dialect& d);
// players' columns in parentheses, apart so that SQLite can rebuild a board made before name keys
// with them. A player row is made by a name's first submission, as a claim (owned 0) holding its
// name_key (NameKey's key) while it is verified; the first accepted submission makes it the owner
// (owned 1), a refused last one lets the key go (name_key NULL), so a refused game owns nothing.
// Rows of boards made before keys whose name is one with an earlier row's keep their entries, no key.
std::string playerColumns(const Dialect& d);

// A column added after the first boards were made: older databases get it on their next start.
struct AddedColumn {
    const char* table;
    const char* column;
    const char* definition; // the same in both dialects
};
// attempts: how many times a verifier took the job; a job that stopped its verifier this many
// times is refused rather than tried again (JobQueuePolicy). key_print: the player key's
// fingerprint (KeyPrint), NULL for players of older boards until their next submission.
inline constexpr AddedColumn kAddedColumns[] = {
    {"replays", "attempts", "INTEGER NOT NULL DEFAULT 0"},
    {"players", "key_print", "TEXT"},
};

// Made once the players have their keys (after a migration, on an older board). NULL keys (let
// go, or never given) repeat freely.
inline constexpr const char* kNameKeyIndex =
    "CREATE UNIQUE INDEX IF NOT EXISTS players_by_name_key ON players (name_key)";

// What a board made before name keys becomes: PostgreSQL alters the table in place (SQLite
// rebuilds it, see SqliteStore); the keys are then filled by the store.
inline constexpr const char* kPostgresNameKeys =
    "ALTER TABLE players DROP CONSTRAINT IF EXISTS players_name_key, ADD COLUMN name_key TEXT, "
    "ADD COLUMN owned INTEGER NOT NULL DEFAULT 1";

} // namespace BoardSchema
