// BoardSchema: the board's tables, once per database dialect, made on every start when missing.
// Both dialects hold the same tables and meanings, so the two stores answer alike.
#pragma once

namespace BoardSchema {

// status: 0 queued, 1 verifying (until lease_until, ms), 2 accepted, 3 refused. A refused
// replay keeps its reason and drops its bytes. bests holds each player's best accepted replay
// per mode (ties keep the earlier one); board_versions counts a mode's changes and its players.
// A player row is made by a name's first submission, as a claim (owned 0) holding its name_key
// (NameKey's key) while it is verified; the first accepted submission makes it the owner (owned
// 1), a refused last one lets the key go (name_key NULL), so a refused game owns nothing. Rows of
// boards made before keys whose name is one with an earlier row's keep their entries, no key.
// players' columns, apart so that a board made before name keys can be rebuilt with them.
inline constexpr const char* kSqlitePlayerColumns = R"((
    id INTEGER PRIMARY KEY,
    name TEXT NOT NULL,
    key_hash BLOB NOT NULL,
    key_salt BLOB NOT NULL,
    first_used INTEGER NOT NULL,
    name_key TEXT,
    owned INTEGER NOT NULL DEFAULT 1))";

inline constexpr const char* kSqlite = R"(
CREATE TABLE IF NOT EXISTS replays (
    id INTEGER PRIMARY KEY,
    player_id INTEGER NOT NULL REFERENCES players(id),
    mode INTEGER NOT NULL,
    bytes BLOB,
    submitted INTEGER NOT NULL,
    status INTEGER NOT NULL,
    score INTEGER NOT NULL DEFAULT 0,
    frames INTEGER NOT NULL DEFAULT 0,
    reason TEXT NOT NULL DEFAULT '',
    lease_until INTEGER NOT NULL DEFAULT 0);
CREATE INDEX IF NOT EXISTS replays_waiting ON replays (id) WHERE status IN (0, 1);
CREATE TABLE IF NOT EXISTS bests (
    mode INTEGER NOT NULL,
    player_id INTEGER NOT NULL REFERENCES players(id),
    replay_id INTEGER NOT NULL REFERENCES replays(id),
    score INTEGER NOT NULL,
    PRIMARY KEY (mode, player_id));
CREATE INDEX IF NOT EXISTS bests_order ON bests (mode, score DESC, replay_id);
CREATE INDEX IF NOT EXISTS bests_player ON bests (player_id);
CREATE TABLE IF NOT EXISTS board_versions (
    mode INTEGER PRIMARY KEY,
    version INTEGER NOT NULL,
    total INTEGER NOT NULL);
INSERT OR IGNORE INTO board_versions VALUES (0, 0, 0), (1, 0, 0), (2, 0, 0);
)";

inline constexpr const char* kPostgres = R"(
CREATE TABLE IF NOT EXISTS players (
    id BIGSERIAL PRIMARY KEY,
    name TEXT NOT NULL,
    key_hash BYTEA NOT NULL,
    key_salt BYTEA NOT NULL,
    first_used BIGINT NOT NULL,
    name_key TEXT,
    owned INTEGER NOT NULL DEFAULT 1);
CREATE TABLE IF NOT EXISTS replays (
    id BIGSERIAL PRIMARY KEY,
    player_id BIGINT NOT NULL REFERENCES players(id),
    mode INTEGER NOT NULL,
    bytes BYTEA,
    submitted BIGINT NOT NULL,
    status INTEGER NOT NULL,
    score BIGINT NOT NULL DEFAULT 0,
    frames BIGINT NOT NULL DEFAULT 0,
    reason TEXT NOT NULL DEFAULT '',
    lease_until BIGINT NOT NULL DEFAULT 0);
CREATE INDEX IF NOT EXISTS replays_waiting ON replays (id) WHERE status IN (0, 1);
CREATE TABLE IF NOT EXISTS bests (
    mode INTEGER NOT NULL,
    player_id BIGINT NOT NULL REFERENCES players(id),
    replay_id BIGINT NOT NULL REFERENCES replays(id),
    score BIGINT NOT NULL,
    PRIMARY KEY (mode, player_id));
CREATE INDEX IF NOT EXISTS bests_order ON bests (mode, score DESC, replay_id);
CREATE INDEX IF NOT EXISTS bests_player ON bests (player_id);
CREATE TABLE IF NOT EXISTS board_versions (
    mode INTEGER PRIMARY KEY,
    version BIGINT NOT NULL,
    total BIGINT NOT NULL);
INSERT INTO board_versions VALUES (0, 0, 0), (1, 0, 0), (2, 0, 0) ON CONFLICT DO NOTHING;
)";

// Made once the players have their keys (after a migration, on an older board). NULL keys (let
// go, or never given) repeat freely.
inline constexpr const char* kNameKeyIndex = "CREATE UNIQUE INDEX IF NOT EXISTS players_by_name_key ON players (name_key)";

// What a board made before name keys becomes: PostgreSQL alters the table in place (SQLite
// rebuilds it, see SqliteStore); the keys are then filled by the store.
inline constexpr const char* kPostgresNameKeys =
    "ALTER TABLE players DROP CONSTRAINT IF EXISTS players_name_key, ADD COLUMN name_key TEXT, "
    "ADD COLUMN owned INTEGER NOT NULL DEFAULT 1";

} // namespace BoardSchema
