#include "board/store/SqliteStore.h"

#include "board/store/BoardSchema.h"

#include <sqlite3.h>

#include <stdexcept>

namespace {

// One prepared statement, finalized when it goes out of scope. Binds are 1-based, columns 0-based.
class Statement {
public:
    Statement(sqlite3* db, const char* sql) : db(db) {
        if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK)
            throw std::runtime_error(std::string("sqlite: ") + sqlite3_errmsg(db));
    }
    ~Statement() { sqlite3_finalize(stmt); }
    Statement& bind(int i, std::int64_t v) { sqlite3_bind_int64(stmt, i, v); return *this; }
    Statement& bind(int i, const std::string& v) {
        sqlite3_bind_text(stmt, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Statement& bind(int i, const Bytes& v) {
        sqlite3_bind_blob(stmt, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
        return *this;
    }
    // True while a row is there to read.
    bool step() {
        const int rc = sqlite3_step(stmt);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        throw std::runtime_error(std::string("sqlite: ") + sqlite3_errmsg(db));
    }
    std::int64_t integer(int c) { return sqlite3_column_int64(stmt, c); }
    std::string text(int c) {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt, c));
        return p ? std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(stmt, c))) : std::string();
    }
    void reset() {
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
    }
    Bytes blob(int c) {
        const auto* p = static_cast<const std::uint8_t*>(sqlite3_column_blob(stmt, c));
        return p ? Bytes(p, p + sqlite3_column_bytes(stmt, c)) : Bytes();
    }

private:
    sqlite3* db;
    sqlite3_stmt* stmt = nullptr;
};

void run(sqlite3* db, const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        const std::string text = message ? message : "unknown error";
        sqlite3_free(message);
        throw std::runtime_error("sqlite: " + text);
    }
}

// BEGIN IMMEDIATE takes the write lock up front, so two writers wait on the busy timeout instead
// of failing half-way; the destructor rolls back anything not committed.
class WriteTransaction {
public:
    explicit WriteTransaction(sqlite3* db) : db(db) { run(db, "BEGIN IMMEDIATE"); }
    ~WriteTransaction() {
        if (!done) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    void commit() {
        run(db, "COMMIT");
        done = true;
    }

private:
    sqlite3* db;
    bool done = false;
};

EntryRecord entryFrom(Statement& s, int first) {
    EntryRecord e;
    e.id = s.integer(first);
    e.name = s.text(first + 1);
    e.mode = static_cast<int>(s.integer(first + 2));
    e.score = static_cast<std::uint32_t>(s.integer(first + 3));
    e.frames = static_cast<std::uint32_t>(s.integer(first + 4));
    e.submitted = s.integer(first + 5);
    return e;
}

// Two range counts, each one walk along bests_order (one OR'd condition would scan the mode).
constexpr const char* kRankSql =
    "SELECT 1 + (SELECT COUNT(*) FROM bests WHERE mode = ?1 AND score > ?2) "
    "+ (SELECT COUNT(*) FROM bests WHERE mode = ?1 AND score = ?2 AND replay_id < ?3)";

} // namespace

SqliteStore::Lease::Lease(SqliteStore& s) : store(s) {
    std::unique_lock<std::mutex> hold(s.poolLock);
    s.poolFree.wait(hold, [&s] { return !s.idle.empty() || s.opened < kMaxConnections; });
    if (!s.idle.empty()) {
        db = s.idle.back();
        s.idle.pop_back();
        return;
    }
    ++s.opened;
    hold.unlock();
    std::string error;
    db = s.connect(error);
    if (!db) {
        std::lock_guard<std::mutex> again(s.poolLock);
        --s.opened;
        s.poolFree.notify_one();
        throw std::runtime_error(error);
    }
}

SqliteStore::Lease::~Lease() {
    std::lock_guard<std::mutex> hold(store.poolLock);
    store.idle.push_back(db);
    store.poolFree.notify_one();
}

sqlite3* SqliteStore::connect(std::string& error) {
    sqlite3* db = nullptr;
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(file.c_str(), &db, flags, nullptr) != SQLITE_OK) {
        error = "cannot open " + file + ": " + (db ? sqlite3_errmsg(db) : "out of memory");
        sqlite3_close(db);
        return nullptr;
    }
    sqlite3_busy_timeout(db, 10000);
    try {
        // FULL: an answered submission survives the machine losing power, not only the process.
        run(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; PRAGMA foreign_keys=ON;");
    } catch (const std::exception& e) {
        error = "cannot open " + file + ": " + e.what();
        sqlite3_close(db);
        return nullptr;
    }
    return db;
}

std::unique_ptr<SqliteStore> SqliteStore::open(const std::string& path, std::string& error) {
    std::unique_ptr<SqliteStore> store(new SqliteStore(path));
    sqlite3* db = store->connect(error);
    if (!db) return nullptr;
    try {
        run(db, BoardSchema::kSqlite);
    } catch (const std::exception& e) {
        error = std::string("cannot prepare the tables: ") + e.what();
        sqlite3_close(db);
        return nullptr;
    }
    store->idle.push_back(db);
    store->opened = 1;
    return store;
}

SqliteStore::~SqliteStore() {
    for (sqlite3* db : idle) sqlite3_close(db);
}

std::optional<PlayerRecord> SqliteStore::findPlayer(const std::string& name) {
    Lease c(*this);
    Statement s(c.db, "SELECT id, name, key_hash, key_salt, first_used FROM players WHERE name = ?1");
    s.bind(1, name);
    if (!s.step()) return std::nullopt;
    PlayerRecord p;
    p.id = s.integer(0);
    p.name = s.text(1);
    p.keyHash = s.blob(2);
    p.keySalt = s.blob(3);
    p.firstUsed = s.integer(4);
    return p;
}

bool SqliteStore::addPlayer(PlayerRecord& player) {
    Lease c(*this);
    Statement s(c.db, "INSERT INTO players (name, key_hash, key_salt, first_used) VALUES (?1, ?2, ?3, ?4) "
                      "ON CONFLICT (name) DO NOTHING");
    s.bind(1, player.name).bind(2, player.keyHash).bind(3, player.keySalt).bind(4, player.firstUsed);
    s.step();
    if (sqlite3_changes(c.db) == 0) return false;
    player.id = sqlite3_last_insert_rowid(c.db);
    return true;
}

std::int64_t SqliteStore::queuedJobs() {
    Lease c(*this);
    Statement waiting(c.db, "SELECT COUNT(*) FROM replays WHERE status IN (0, 1)");
    waiting.step();
    return waiting.integer(0);
}

std::int64_t SqliteStore::enqueue(std::int64_t playerId, int mode, const Bytes& replay, std::int64_t now,
                                  int queueLimit) {
    Lease c(*this);
    WriteTransaction t(c.db);
    Statement waiting(c.db, "SELECT COUNT(*) FROM replays WHERE status IN (0, 1)");
    waiting.step();
    if (waiting.integer(0) >= queueLimit) return 0;
    Statement s(c.db, "INSERT INTO replays (player_id, mode, bytes, submitted, status) VALUES (?1, ?2, ?3, ?4, 0)");
    s.bind(1, playerId).bind(2, mode).bind(3, replay).bind(4, now);
    s.step();
    const std::int64_t id = sqlite3_last_insert_rowid(c.db);
    t.commit();
    return id;
}

std::optional<Job> SqliteStore::claimJob(std::int64_t now, std::int64_t leaseMs) {
    Lease c(*this);
    WriteTransaction t(c.db);
    Statement pick(c.db, "SELECT id, bytes FROM replays WHERE status = 0 OR (status = 1 AND lease_until < ?1) "
                         "ORDER BY id LIMIT 1");
    pick.bind(1, now);
    if (!pick.step()) return std::nullopt;
    Job job;
    job.id = pick.integer(0);
    job.bytes = pick.blob(1);
    Statement mark(c.db, "UPDATE replays SET status = 1, lease_until = ?1 WHERE id = ?2");
    mark.bind(1, now + leaseMs).bind(2, job.id);
    mark.step();
    t.commit();
    return job;
}

void SqliteStore::finishJob(std::int64_t id, const JobOutcome& outcome) {
    Lease c(*this);
    WriteTransaction t(c.db);
    Statement mark(c.db, "UPDATE replays SET status = ?1, score = ?2, frames = ?3, reason = ?4, bytes = "
                         "CASE WHEN ?1 = 2 THEN bytes ELSE NULL END WHERE id = ?5 AND status IN (0, 1)");
    mark.bind(1, outcome.accepted ? 2 : 3).bind(2, outcome.score).bind(3, outcome.frames).bind(4, outcome.reason).bind(5, id);
    mark.step();
    // A job finished twice (a lease that ran out while the first verifier still worked) counts once.
    if (outcome.accepted && sqlite3_changes(c.db) == 1) {
        Statement job(c.db, "SELECT mode, player_id FROM replays WHERE id = ?1");
        job.bind(1, id);
        job.step();
        const std::int64_t mode = job.integer(0), playerId = job.integer(1);
        Statement held(c.db, "SELECT score FROM bests WHERE mode = ?1 AND player_id = ?2");
        held.bind(1, mode).bind(2, playerId);
        const bool had = held.step();
        // Ties keep the earlier replay: only a higher score replaces a best.
        if (!had || static_cast<std::uint32_t>(held.integer(0)) < outcome.score) {
            Statement best(c.db, "INSERT OR REPLACE INTO bests (mode, player_id, replay_id, score) VALUES (?1, ?2, ?3, ?4)");
            best.bind(1, mode).bind(2, playerId).bind(3, id).bind(4, outcome.score);
            best.step();
            Statement bump(c.db, "UPDATE board_versions SET version = version + 1, total = total + ?2 WHERE mode = ?1");
            bump.bind(1, mode).bind(2, had ? 0 : 1);
            bump.step();
        }
    }
    t.commit();
    noteChange();
}

JobState SqliteStore::jobState(std::int64_t id) {
    Lease c(*this);
    Statement s(c.db, "SELECT status, mode, score, frames, reason, player_id FROM replays WHERE id = ?1");
    s.bind(1, id);
    JobState state;
    if (!s.step()) return state;
    state.status = static_cast<JobStatus>(s.integer(0));
    state.mode = static_cast<int>(s.integer(1));
    state.score = static_cast<std::uint32_t>(s.integer(2));
    state.frames = static_cast<std::uint32_t>(s.integer(3));
    state.reason = s.text(4);
    state.playerId = s.integer(5);
    return state;
}

std::int64_t SqliteStore::boardVersion(int mode) {
    Lease c(*this);
    Statement s(c.db, "SELECT version FROM board_versions WHERE mode = ?1");
    s.bind(1, mode);
    return s.step() ? s.integer(0) : 0;
}

BoardSlice SqliteStore::board(int mode, int offset, int limit) {
    Lease c(*this);
    BoardSlice slice;
    Statement count(c.db, "SELECT total FROM board_versions WHERE mode = ?1");
    count.bind(1, mode);
    slice.total = count.step() ? count.integer(0) : 0;
    Statement s(c.db, "SELECT r.id, p.name, r.mode, r.score, r.frames, r.submitted FROM bests b "
                      "JOIN replays r ON r.id = b.replay_id JOIN players p ON p.id = b.player_id "
                      "WHERE b.mode = ?1 ORDER BY b.score DESC, b.replay_id ASC LIMIT ?2 OFFSET ?3");
    s.bind(1, mode).bind(2, limit).bind(3, offset);
    std::int64_t rank = offset;
    while (s.step()) slice.entries.push_back({++rank, entryFrom(s, 0)});
    return slice;
}

std::vector<RankedEntry> SqliteStore::playerBests(const std::string& name) {
    Lease c(*this);
    Statement s(c.db, "SELECT r.id, p.name, r.mode, r.score, r.frames, r.submitted FROM bests b "
                      "JOIN replays r ON r.id = b.replay_id JOIN players p ON p.id = b.player_id "
                      "WHERE p.name = ?1 ORDER BY b.mode");
    s.bind(1, name);
    std::vector<RankedEntry> bests;
    while (s.step()) bests.push_back({0, entryFrom(s, 0)});
    return bests;
}

std::vector<BoardKey> SqliteStore::boardOrder(int mode) {
    Lease c(*this);
    Statement s(c.db, "SELECT score, replay_id FROM bests WHERE mode = ?1 ORDER BY score DESC, replay_id ASC");
    s.bind(1, mode);
    std::vector<BoardKey> order;
    while (s.step()) order.push_back({static_cast<std::uint32_t>(s.integer(0)), s.integer(1)});
    return order;
}

std::int64_t SqliteStore::rankOfBest(int mode, std::int64_t playerId) {
    Lease c(*this);
    Statement best(c.db, "SELECT score, replay_id FROM bests WHERE mode = ?1 AND player_id = ?2");
    best.bind(1, mode).bind(2, playerId);
    if (!best.step()) return 0;
    Statement rank(c.db, kRankSql);
    rank.bind(1, mode).bind(2, best.integer(0)).bind(3, best.integer(1));
    rank.step();
    return rank.integer(0);
}

std::optional<EntryRecord> SqliteStore::entry(std::int64_t id) {
    Lease c(*this);
    Statement s(c.db, "SELECT r.id, p.name, r.mode, r.score, r.frames, r.submitted FROM replays r "
                      "JOIN players p ON p.id = r.player_id WHERE r.id = ?1 AND r.status = 2");
    s.bind(1, id);
    if (!s.step()) return std::nullopt;
    return entryFrom(s, 0);
}

std::optional<Bytes> SqliteStore::replayBytes(std::int64_t id) {
    Lease c(*this);
    Statement s(c.db, "SELECT bytes FROM replays WHERE id = ?1 AND status = 2");
    s.bind(1, id);
    if (!s.step()) return std::nullopt;
    return s.blob(0);
}

void SqliteStore::insertVerified(const std::vector<EntryRecord>& entries) {
    Lease c(*this);
    WriteTransaction t(c.db);
    Statement player(c.db, "INSERT INTO players (name, key_hash, key_salt, first_used) VALUES (?1, x'', x'', ?2) "
                           "ON CONFLICT (name) DO UPDATE SET name = excluded.name RETURNING id");
    Statement replay(c.db, "INSERT INTO replays (player_id, mode, bytes, submitted, status, score, frames) "
                           "VALUES (?1, ?2, x'', ?3, 2, ?4, ?5)");
    Statement best(c.db, "INSERT INTO bests (mode, player_id, replay_id, score) VALUES (?1, ?2, ?3, ?4) "
                         "ON CONFLICT (mode, player_id) DO UPDATE SET replay_id = excluded.replay_id, "
                         "score = excluded.score WHERE excluded.score > bests.score");
    for (const EntryRecord& e : entries) {
        player.bind(1, e.name).bind(2, e.submitted);
        player.step();
        const std::int64_t playerId = player.integer(0);
        while (player.step()) {}
        replay.bind(1, playerId).bind(2, e.mode).bind(3, e.submitted).bind(4, e.score).bind(5, e.frames);
        replay.step();
        best.bind(1, e.mode).bind(2, playerId).bind(3, sqlite3_last_insert_rowid(c.db)).bind(4, e.score);
        best.step();
        player.reset(); replay.reset(); best.reset();
    }
    run(c.db, "UPDATE board_versions SET version = version + 1, "
              "total = (SELECT COUNT(*) FROM bests WHERE bests.mode = board_versions.mode)");
    t.commit();
    noteChange();
}

void SqliteStore::eraseEverything() {
    Lease c(*this);
    WriteTransaction t(c.db);
    run(c.db, "DELETE FROM bests; DELETE FROM replays; DELETE FROM players; "
              "UPDATE board_versions SET version = version + 1, total = 0;");
    t.commit();
    noteChange();
}
