// Index: the SQLite helpers (Statement, run, entryFrom, the rank's SQL); the pool (Lease, connect,
// open, the destructor); then BoardStore's calls in its order: players, the verification queue
// (enqueue, claimJob, finishJob, jobState), reading the boards, and the tests' and benchmarks'
// insertVerified and eraseEverything.
#include "board/store/SqliteStore.h"

#include "board/identity/NameKey.h"
#include "board/store/BoardSchema.h"
#include "board/store/OldNameKeys.h"

#include <sqlite3.h>

#include <filesystem>
#include <stdexcept>

namespace {

// One prepared statement, finalized when it goes out of scope. Binds are 1-based, columns 0-based.
class Statement {
  public:
    // If the prepare fails the constructor throws and the destructor never runs; SQLite has left
    // stmt null by then, so nothing is lost. Only the first statement in sql is compiled, which is
    // why scripts of several go through run.
    Statement(sqlite3* db, const char* sql) : db(db) {
        if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK)
            throw StoreError(std::string("sqlite: ") + sqlite3_errmsg(db));
    }
    ~Statement() { sqlite3_finalize(stmt); }
    Statement& bind(int i, std::int64_t v) {
        sqlite3_bind_int64(stmt, i, v);
        return *this;
    }
    Statement& bind(int i, const std::string& v) {
        // SQLITE_TRANSIENT makes SQLite take its own copy, so a temporary such as
        // std::string(kLeaseRanOut) may be gone before step() runs.
        sqlite3_bind_text(stmt, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Statement& bind(int i, const Bytes& v) {
        sqlite3_bind_blob(stmt, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
        return *this;
    }
    // True while a row is there to read.
    bool step() {
        // Writes go through here too: one call runs an INSERT or UPDATE without RETURNING to its
        // end and gives false.
        const int rc = sqlite3_step(stmt);
        if (rc == SQLITE_ROW)
            return true;
        if (rc == SQLITE_DONE)
            return false;
        // Everything else throws, a broken constraint or a lock not won in time included, and the
        // unwinding rolls back the caller's WriteTransaction.
        throw StoreError(std::string("sqlite: ") + sqlite3_errmsg(db));
    }
    std::int64_t integer(int c) { return sqlite3_column_int64(stmt, c); }
    std::string text(int c) {
        // The text is fetched before its length, because the fetch may convert the value and the
        // byte count must be that of the converted one. NULL becomes an empty string.
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt, c));
        return p ? std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(stmt, c))) : std::string();
    }
    sqlite3_stmt* handle() { return stmt; }
    // Needed between two runs of one statement, since SQLite refuses new binds while it is still
    // stepped. Clearing the bindings turns them to NULL, so a value left unbound can't carry over
    // from the row before.
    void reset() {
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
    }
    Bytes blob(int c) {
        const auto* p = static_cast<const std::uint8_t*>(sqlite3_column_blob(stmt, c));
        return p ? Bytes(p, p + sqlite3_column_bytes(stmt, c)) : Bytes();
    }

  private:
    // Borrowed, not owned. In the store's methods the Lease is declared before the Statements, so
    // they are finalized before the connection goes back to the pool.
    sqlite3* db;
    sqlite3_stmt* stmt = nullptr;
};

// Runs every statement in sql in turn and stops at the first that fails. Nothing can be bound
// here, so values that vary belong in a Statement.
void run(sqlite3* db, const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        // Copied before the free, because the throw below needs the text after SQLite's buffer is
        // gone.
        const std::string text = message ? message : "unknown error";
        sqlite3_free(message);
        throw StoreError("sqlite: " + text);
    }
}

// BEGIN IMMEDIATE takes the write lock up front, so two writers wait on the busy timeout instead
// of failing half-way; the destructor rolls back anything not committed.
class WriteTransaction {
  public:
    // When BEGIN fails this throws and the destructor doesn't run, so no ROLLBACK is sent for a
    // transaction that never started.
    explicit WriteTransaction(sqlite3* db) : db(db) { run(db, "BEGIN IMMEDIATE"); }
    // Methods use this on purpose: a plain return before commit(), as in enqueue when the queue is
    // full, undoes what was written. The ROLLBACK's result is ignored since a destructor must not
    // throw; the pool's autocommit check catches a connection left inside.
    ~WriteTransaction() {
        if (!done)
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    void commit() {
        run(db, "COMMIT");
        // Set only once COMMIT has gone through; a COMMIT that throws leaves it false and the
        // destructor rolls back.
        done = true;
    }

  private:
    sqlite3* db;
    bool done = false;
};

// Reads six columns in a fixed order starting at first: id, name, mode, score, frames, submitted.
// board() passes 1 because its column 0 is the total; the others pass 0. A change to the order in
// one of those SELECTs has to be made here and in the rest.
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

// SQLite has no ADD COLUMN IF NOT EXISTS: a column is added when the table's own list lacks it.
void addMissingColumns(sqlite3* db) {
    for (const BoardSchema::AddedColumn& added : BoardSchema::kAddedColumns) {
        Statement has(db, "SELECT COUNT(*) FROM pragma_table_info(?1) WHERE name = ?2");
        has.bind(1, std::string(added.table)).bind(2, std::string(added.column));
        has.step();
        if (has.integer(0) > 0)
            continue;
        run(db, (std::string("ALTER TABLE ") + added.table + " ADD COLUMN " + added.column + " " +
                 added.definition)
                    .c_str());
    }
}

// The status column holds the enum's own numbers and jobState casts them straight back, so
// renumbering JobStatus would change the meaning of rows already stored.
int stateNumber(JobStatus s) {
    return static_cast<int>(s);
}

// Two range counts, each one walk along bests_order (one OR'd condition would scan the mode).
constexpr const char* kRankSql =
    "SELECT 1 + (SELECT COUNT(*) FROM bests WHERE mode = ?1 AND score > ?2) "
    "+ (SELECT COUNT(*) FROM bests WHERE mode = ?1 AND score = ?2 AND replay_id < ?3)";

bool playersHaveNameKeys(sqlite3* db) {
    Statement s(db, "SELECT COUNT(*) FROM pragma_table_info('players') WHERE name = 'name_key'");
    s.step();
    return s.integer(0) == 1;
}

// A board made before name keys: players is rebuilt with them (SQLite cannot drop the old UNIQUE
// on name in place), the documented way: foreign keys off, a new table, copy, drop, rename.
void addNameKeys(sqlite3* db) {
    run(db, "PRAGMA foreign_keys=OFF");
    try {
        WriteTransaction t(db);
        if (!playersHaveNameKeys(db)) { // another board may have just done it
            // The ids are copied as they are, so the references held by other tables fit the new
            // table once it takes the old name.
            run(db,
                ("CREATE TABLE players_keyed " + BoardSchema::playerColumns(BoardSchema::kSqlite)).c_str());
            // key_print is there already: addMissingColumns ran first.
            run(db, "INSERT INTO players_keyed (id, name, key_hash, key_salt, first_used, key_print) "
                    "SELECT id, name, key_hash, key_salt, first_used, key_print FROM players; "
                    "DROP TABLE players; ALTER TABLE players_keyed RENAME TO players;");
            // The whole list is read first: keysFor works on all players together, and the updates
            // then don't change a table that a SELECT is still walking.
            std::vector<OldNameKeys::Player> players;
            Statement all(db, "SELECT id, name FROM players");
            while (all.step())
                players.push_back({all.integer(0), all.text(1), ""});
            // The name is written back along with the key, since keysFor returns both.
            Statement set(db, "UPDATE players SET name = ?2, name_key = NULLIF(?3, '') WHERE id = ?1");
            for (const OldNameKeys::Player& p : OldNameKeys::keysFor(players)) {
                set.bind(1, p.id).bind(2, p.name).bind(3, p.key);
                set.step();
                set.reset();
            }
            // Gives a row for each reference that points nowhere. Enforcement is off here, so this
            // check stands in for it, and throwing before the commit undoes the whole rebuild.
            Statement broken(db, "PRAGMA foreign_key_check");
            if (broken.step())
                throw std::runtime_error("sqlite: a reference broke while adding name keys");
        }
        t.commit();
    } catch (...) {
        // Called directly and not through run, which could throw and replace the error being
        // passed on.
        sqlite3_exec(db, "PRAGMA foreign_keys=ON", nullptr, nullptr, nullptr);
        throw;
    }
    run(db, "PRAGMA foreign_keys=ON");
}

// The queue's length against its limit, inside the caller's write transaction.
bool queueFull(sqlite3* db, int queueLimit) {
    // Static, so the states are filled into the text once, at the first call, and the same string
    // serves later ones.
    static const std::string sql =
        BoardSchema::withStates("SELECT COUNT(*) FROM replays WHERE status IN ({queued}, {verifying})");
    Statement waiting(db, sql.c_str());
    waiting.step();
    // Jobs being verified take up room as well as those waiting. With a limit of 100, 99 such jobs
    // let one more in and 100 do not.
    return waiting.integer(0) >= queueLimit;
}

// A claim whose every game was refused owns nothing: the name is free again. 0 for every claim
// (after refusals of jobs of several players at once).
void letGoOfRefusedClaim(sqlite3* db, std::int64_t playerId) {
    // The player's row stays, as its refused replays still refer to it; only name_key goes. NULL
    // never conflicts with another key, so enqueueClaim can then insert a new row for the same
    // name. A player who is owned, or who has another game queued or under verification, keeps the
    // name.
    static const std::string sql = BoardSchema::withStates(
        "UPDATE players SET name_key = NULL WHERE (?1 = 0 OR id = ?1) AND owned = 0 AND name_key IS NOT NULL "
        "AND NOT EXISTS (SELECT 1 FROM replays WHERE player_id = players.id AND status IN ({queued}, "
        "{verifying}))");
    Statement letGo(db, sql.c_str());
    letGo.bind(1, playerId);
    letGo.step();
}

// Ties keep the earlier replay: only a higher score replaces a best.
void keepIfBest(sqlite3* db, std::int64_t mode, std::int64_t playerId, std::int64_t replayId,
                std::uint32_t score) {
    Statement held(db, "SELECT score FROM bests WHERE mode = ?1 AND player_id = ?2");
    held.bind(1, mode).bind(2, playerId);
    const bool had = held.step();
    // With 500 held, another 500 returns here and leaves the board's version alone; 501 goes on
    // and replaces it.
    if (had && static_cast<std::uint32_t>(held.integer(0)) >= score)
        return;
    // mode and player_id together are unique in bests, so REPLACE swaps the player's old row for
    // the new one and doesn't add a second.
    Statement best(
        db, "INSERT OR REPLACE INTO bests (mode, player_id, replay_id, score) VALUES (?1, ?2, ?3, ?4)");
    best.bind(1, mode).bind(2, playerId).bind(3, replayId).bind(4, score);
    best.step();
    // total counts players, not games: it grows by 1 for a first best and by 0 for a better one,
    // while version moves in both cases.
    Statement bump(db, "UPDATE board_versions SET version = version + 1, total = total + ?2 WHERE mode = ?1");
    bump.bind(1, mode).bind(2, had ? 0 : 1);
    bump.step();
}

std::int64_t insertJob(sqlite3* db, std::int64_t playerId, int mode, const Bytes& replay, std::int64_t now) {
    static const std::string sql = BoardSchema::withStates(
        "INSERT INTO replays (player_id, mode, bytes, submitted, status) VALUES (?1, ?2, ?3, ?4, {queued})");
    Statement s(db, sql.c_str());
    s.bind(1, playerId).bind(2, mode).bind(3, replay).bind(4, now);
    s.step();
    // The last rowid belongs to this connection, so another connection's insert can't be returned
    // by mistake. It is the replay's id and the job's id in one.
    return sqlite3_last_insert_rowid(db);
}

} // namespace

// The first callback keeps this, so the store must stay at one address while the pool lives; open
// hands it out by pointer.
SqliteStore::SqliteStore(std::string path)
    : file(std::move(path)), pool({[this](std::string& error) { return connect(error); },
                                   // Left inside a transaction (a ROLLBACK that failed): its next borrower
                                   // would write inside someone else's half-done change.
                                   [](sqlite3* db) { return sqlite3_get_autocommit(db) != 0; },
                                   [](sqlite3* db) { sqlite3_close(db); }}) {}

sqlite3* SqliteStore::connect(std::string& error) {
    sqlite3* db = nullptr;
    // NOMUTEX means SQLite doesn't guard a connection against use by two threads at once. Each
    // method therefore borrows one through a Lease and keeps it until it returns.
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(file.c_str(), &db, flags, nullptr) != SQLITE_OK) {
        // SQLite usually gives a handle even when opening fails; its message has to be read before
        // the close, and the handle still has to be closed.
        error = "cannot open " + file + ": " + (db ? sqlite3_errmsg(db) : "out of memory");
        sqlite3_close(db);
        return nullptr;
    }
    sqlite3_busy_timeout(db, 10000);
    // synchronous and foreign_keys belong to the connection and not to the file, so each new
    // connection has to set them again.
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

// Prepares the tables on one connection before any other is lent out. On failure it returns null
// with error filled in and doesn't throw.
std::unique_ptr<SqliteStore> SqliteStore::open(const std::string& path, std::string& error) {
    std::unique_ptr<SqliteStore> store(new SqliteStore(path));
    sqlite3* db = store->connect(error);
    if (!db)
        return nullptr;
    try {
        // The tables and the added columns go in under one write lock, so a second process opening
        // the same file waits and then finds them done.
        WriteTransaction t(db);
        run(db, BoardSchema::tables(BoardSchema::kSqlite).c_str());
        addMissingColumns(db);
        // Committed before addNameKeys, which has to switch foreign keys outside a transaction and
        // begins one of its own; SQLite doesn't nest BEGIN.
        t.commit();
        if (!playersHaveNameKeys(db))
            addNameKeys(db);
        // Comes last because an older players table has no name_key column until addNameKeys has
        // rebuilt it.
        run(db, BoardSchema::kNameKeyIndex);
    } catch (const std::exception& e) {
        error = std::string("cannot prepare the tables: ") + e.what();
        // The pool doesn't have this connection until adopt below, so it is closed by hand here.
        sqlite3_close(db);
        return nullptr;
    }
    store->pool.adopt(db);
    return store;
}

SqliteStore::~SqliteStore() = default;

std::optional<PlayerRecord> SqliteStore::findPlayer(const std::string& nameKey) {
    Lease c(pool);
    // A name that was let go has a NULL name_key, which equals nothing, so its old row is not
    // found.
    Statement s(c.db, "SELECT id, name, key_hash, key_salt, first_used, owned, key_print FROM players "
                      "WHERE name_key = ?1");
    s.bind(1, nameKey);
    if (!s.step())
        return std::nullopt;
    PlayerRecord p;
    p.id = s.integer(0);
    p.name = s.text(1);
    p.nameKey = nameKey;
    p.keyHash = s.blob(2);
    p.keySalt = s.blob(3);
    p.firstUsed = s.integer(4);
    p.owned = s.integer(5) != 0;
    p.keyPrint = s.text(6); // NULL reads as empty
    return p;
}

void SqliteStore::recordKeyPrint(std::int64_t playerId, const std::string& keyPrint) {
    Lease c(pool);
    // Fills in a missing print only: once one is stored, a later call with a different one changes
    // nothing.
    Statement s(c.db, "UPDATE players SET key_print = ?2 WHERE id = ?1 AND key_print IS NULL");
    s.bind(1, playerId).bind(2, keyPrint);
    s.step();
}

// The same count as queueFull but without the write lock, so it can be out of date as soon as it
// is read. enqueue makes its own count.
std::int64_t SqliteStore::queuedJobs() {
    Lease c(pool);
    static const std::string sql =
        BoardSchema::withStates("SELECT COUNT(*) FROM replays WHERE status IN ({queued}, {verifying})");
    Statement waiting(c.db, sql.c_str());
    waiting.step();
    return waiting.integer(0);
}

std::int64_t SqliteStore::enqueue(std::int64_t playerId, int mode, const Bytes& replay, std::int64_t now,
                                  int queueLimit) {
    // Returns 0 when the queue is full, kNameLetGo when the player no longer holds a name, and
    // otherwise the new job's id. Both checks and the insert share one write lock, so nothing can
    // change between them.
    Lease c(pool);
    WriteTransaction t(c.db);
    if (queueFull(c.db, queueLimit))
        return 0;
    // The caller's player may have lost the name since it was looked up, if a refusal ran
    // letGoOfRefusedClaim in between.
    Statement holds(c.db, "SELECT 1 FROM players WHERE id = ?1 AND name_key IS NOT NULL");
    holds.bind(1, playerId);
    if (!holds.step())
        return kNameLetGo;
    const std::int64_t id = insertJob(c.db, playerId, mode, replay, now);
    t.commit();
    return id;
}

std::int64_t SqliteStore::enqueueClaim(PlayerRecord& claim, int mode, const Bytes& replay, std::int64_t now,
                                       int queueLimit) {
    Lease c(pool);
    // The player and the first job are stored together or not at all, so a full queue can't leave
    // behind a claimed name with no game waiting.
    WriteTransaction t(c.db);
    if (queueFull(c.db, queueLimit))
        return 0;
    // When two claims race for one name, the second meets the first's name_key, inserts nothing
    // and is told kNameLetGo. owned starts at 0 and turns 1 when finishJob accepts a game.
    Statement s(c.db, "INSERT INTO players (name, name_key, owned, key_hash, key_salt, first_used) "
                      "VALUES (?1, ?2, 0, ?3, ?4, ?5) ON CONFLICT (name_key) DO NOTHING");
    s.bind(1, claim.name)
        .bind(2, claim.nameKey)
        .bind(3, claim.keyHash)
        .bind(4, claim.keySalt)
        .bind(5, claim.firstUsed);
    s.step();
    if (sqlite3_changes(c.db) == 0)
        return kNameLetGo;
    // Read before insertJob, whose own insert would replace the last rowid with the replay's.
    claim.id = sqlite3_last_insert_rowid(c.db);
    claim.owned = false;
    const std::int64_t id = insertJob(c.db, claim.id, mode, replay, now);
    t.commit();
    return id;
}

// Every job query names the waiting index's own condition, so SQLite walks that index and not
// the whole table of replays.
std::optional<Job> SqliteStore::claimJob(std::int64_t now, std::int64_t leaseMs, int maxAttempts) {
    static const std::string refuseSql =
        BoardSchema::withStates("UPDATE replays SET status = {refused}, reason = ?3, bytes = NULL WHERE "
                                "status IN ({queued}, {verifying}) "
                                "AND status = {verifying} AND lease_until < ?1 AND attempts >= ?2");
    // The oldest job comes first. A lapsed lease makes a job free to take again; the test is
    // strict, so a lease until 1000 still holds at 1000 and has lapsed at 1001.
    static const std::string pickSql = BoardSchema::withStates(
        "SELECT id, bytes, attempts FROM replays WHERE status IN ({queued}, {verifying}) "
        "AND (status = {queued} OR lease_until < ?1) ORDER BY id LIMIT 1");
    // The attempt is counted when the job is taken, not when it ends, so a verifier that dies
    // without a word has still used one up.
    static const std::string markSql = BoardSchema::withStates(
        "UPDATE replays SET status = {verifying}, lease_until = ?1, attempts = attempts + 1 WHERE id = ?2");
    Lease c(pool);
    WriteTransaction t(c.db);
    // Has to run before the pick, which doesn't look at attempts. With maxAttempts 3, a lapsed job
    // at 3 attempts is refused here, while one at 2 is picked below and handed out as its third.
    Statement refuse(c.db, refuseSql.c_str());
    refuse.bind(1, now).bind(2, maxAttempts).bind(3, std::string(kLeaseRanOut));
    refuse.step();
    // The update may have refused games of several players and doesn't say whose, so 0 asks for
    // all claims to be looked at.
    if (sqlite3_changes(c.db) > 0)
        letGoOfRefusedClaim(c.db, 0);
    Statement pick(c.db, pickSql.c_str());
    pick.bind(1, now);
    if (!pick.step()) {
        t.commit(); // the refusals stand even when nothing is left to claim
        return std::nullopt;
    }
    Job job;
    job.id = pick.integer(0);
    job.bytes = pick.blob(1);
    // The row was read before the mark below raises its count, so 1 is added to give the number of
    // this attempt.
    job.attempts = static_cast<int>(pick.integer(2)) + 1;
    Statement mark(c.db, markSql.c_str());
    mark.bind(1, now + leaseMs).bind(2, job.id);
    mark.step();
    t.commit();
    return job;
}

bool SqliteStore::renewLease(std::int64_t id, std::int64_t until) {
    static const std::string sql =
        BoardSchema::withStates("UPDATE replays SET lease_until = ?2 WHERE id = ?1 AND status = {verifying}");
    Lease c(pool);
    Statement s(c.db, sql.c_str());
    s.bind(1, id).bind(2, until);
    s.step();
    // False tells the verifier that the job is no longer being verified: it was finished, refused
    // or put back in the queue.
    return sqlite3_changes(c.db) == 1;
}

void SqliteStore::abandonJob(std::int64_t id, const std::string& reason, int maxAttempts) {
    // Each CASE sees the row as it was before the update, so they all decide alike. With
    // maxAttempts 3, a job at 2 attempts goes back to the queue with its bytes; at 3 it is
    // refused, gets the reason and loses its bytes.
    static const std::string sql =
        BoardSchema::withStates("UPDATE replays SET lease_until = 0, "
                                "status = CASE WHEN attempts >= ?2 THEN {refused} ELSE {queued} END, "
                                "reason = CASE WHEN attempts >= ?2 THEN ?3 ELSE reason END, "
                                "bytes = CASE WHEN attempts >= ?2 THEN NULL ELSE bytes END "
                                "WHERE id = ?1 AND status = {verifying}");
    Lease c(pool);
    WriteTransaction t(c.db);
    Statement s(c.db, sql.c_str());
    s.bind(1, id).bind(2, maxAttempts).bind(3, reason);
    s.step();
    if (sqlite3_changes(c.db) == 1) {
        Statement job(c.db, "SELECT player_id FROM replays WHERE id = ?1");
        job.bind(1, id);
        // Also reached when the job went back to the queue; the call then changes nothing, because
        // that very replay still counts as waiting.
        if (job.step())
            letGoOfRefusedClaim(c.db, job.integer(0));
    }
    t.commit();
}

void SqliteStore::finishJob(std::int64_t id, const JobOutcome& outcome) {
    // The first verdict wins: once a row has left queued and verifying, this no longer matches it.
    // A job already put back in the queue can still be finished by the verifier that had it. The
    // bytes are kept for accepted games only.
    static const std::string markSql = BoardSchema::withStates(
        "UPDATE replays SET status = ?1, score = ?2, frames = ?3, reason = ?4, bytes = "
        "CASE WHEN ?1 = {accepted} THEN bytes ELSE NULL END WHERE id = ?5 AND status IN ({queued}, "
        "{verifying})");
    Lease c(pool);
    WriteTransaction t(c.db);
    Statement mark(c.db, markSql.c_str());
    mark.bind(1, stateNumber(outcome.accepted ? JobStatus::Accepted : JobStatus::Refused))
        .bind(2, outcome.score)
        .bind(3, outcome.frames)
        .bind(4, outcome.reason)
        .bind(5, id);
    mark.step();
    // A job finished twice (a lease that ran out while the first verifier still worked) counts once.
    if (sqlite3_changes(c.db) == 1) {
        Statement job(c.db, "SELECT mode, player_id FROM replays WHERE id = ?1");
        job.bind(1, id);
        job.step();
        const std::int64_t mode = job.integer(0), playerId = job.integer(1);
        if (outcome.accepted) {
            // The first accepted game makes the claim lasting: letGoOfRefusedClaim passes over
            // owned players, so later refusals can't free the name.
            Statement own(c.db, "UPDATE players SET owned = 1 WHERE id = ?1 AND owned = 0");
            own.bind(1, playerId);
            own.step();
            keepIfBest(c.db, mode, playerId, id, outcome.score);
        } else {
            letGoOfRefusedClaim(c.db, playerId);
        }
    }
    t.commit();
    // After the commit, so that whatever reads the boards because of it finds the new rows. It
    // also runs for a refusal or a repeated finish.
    noteChange();
}

JobState SqliteStore::jobState(std::int64_t id) {
    Lease c(pool);
    Statement s(c.db, "SELECT status, mode, score, frames, reason, player_id FROM replays WHERE id = ?1");
    s.bind(1, id);
    JobState state;
    // An unknown id gives back a JobState as it was constructed, not an error.
    if (!s.step())
        return state;
    state.status = static_cast<JobStatus>(s.integer(0));
    state.mode = static_cast<int>(s.integer(1));
    state.score = static_cast<std::uint32_t>(s.integer(2));
    state.frames = static_cast<std::uint32_t>(s.integer(3));
    state.reason = s.text(4);
    state.playerId = s.integer(5);
    return state;
}

std::int64_t SqliteStore::boardVersion(int mode) {
    Lease c(pool);
    Statement s(c.db, "SELECT version FROM board_versions WHERE mode = ?1");
    s.bind(1, mode);
    // A mode with no row in board_versions reads as version 0.
    return s.step() ? s.integer(0) : 0;
}

// The total and the rows in one statement, so they come from one snapshot: a page never counts
// a player its rows leave out.
BoardSlice SqliteStore::board(int mode, int offset, int limit) {
    Lease c(pool);
    BoardSlice slice;
    // The page is cut inside the subquery and joined to the mode's one board_versions row. The
    // LEFT JOIN keeps that row even when the page is empty, so the total still arrives. The outer
    // ORDER BY is needed because a subquery's order need not survive a join.
    Statement s(
        c.db,
        "SELECT v.total, x.id, x.name, x.mode, x.score, x.frames, x.submitted FROM board_versions v "
        "LEFT JOIN (SELECT r.id, p.name, r.mode, r.score, r.frames, r.submitted, b.score AS best, "
        "b.replay_id FROM bests b JOIN replays r ON r.id = b.replay_id JOIN players p ON p.id = b.player_id "
        "WHERE b.mode = ?1 ORDER BY b.score DESC, b.replay_id ASC LIMIT ?2 OFFSET ?3) x ON 1 "
        "WHERE v.mode = ?1 ORDER BY x.best DESC, x.replay_id ASC");
    s.bind(1, mode).bind(2, limit).bind(3, offset);
    // Raised before each use, so offset 20 gives ranks 21, 22 and so on.
    std::int64_t rank = offset;
    while (s.step()) {
        slice.total = s.integer(0);
        // A NULL id marks the row that carries the total alone. With 25 players and offset 30,
        // total is 25 and entries stays empty.
        if (sqlite3_column_type(s.handle(), 1) != SQLITE_NULL)
            slice.entries.push_back({++rank, entryFrom(s, 1)});
    }
    return slice;
}

std::vector<RankedEntry> SqliteStore::playerBests(const std::string& nameKey) {
    Lease c(pool);
    Statement s(c.db, "SELECT r.id, p.name, r.mode, r.score, r.frames, r.submitted FROM bests b "
                      "JOIN replays r ON r.id = b.replay_id JOIN players p ON p.id = b.player_id "
                      "WHERE p.name_key = ?1 ORDER BY b.mode");
    s.bind(1, nameKey);
    std::vector<RankedEntry> bests;
    // One row per mode the player has a best in. The rank is left at 0 here; rankOfBest works it
    // out.
    while (s.step())
        bests.push_back({0, entryFrom(s, 0)});
    return bests;
}

std::vector<BoardKey> SqliteStore::boardOrder(int mode) {
    Lease c(pool);
    // The same order as board() and kRankSql, so the entry at index i has rank i + 1. The three
    // must change together.
    Statement s(c.db,
                "SELECT score, replay_id FROM bests WHERE mode = ?1 ORDER BY score DESC, replay_id ASC");
    s.bind(1, mode);
    std::vector<BoardKey> order;
    while (s.step())
        order.push_back({static_cast<std::uint32_t>(s.integer(0)), s.integer(1)});
    return order;
}

std::int64_t SqliteStore::rankOfBest(int mode, std::int64_t playerId) {
    Lease c(pool);
    Statement best(c.db, "SELECT score, replay_id FROM bests WHERE mode = ?1 AND player_id = ?2");
    best.bind(1, mode).bind(2, playerId);
    // 0 means no best in this mode, as real ranks start at 1.
    if (!best.step())
        return 0;
    // best is still standing on its row, which keeps SQLite's read snapshot open, so the count is
    // made against the same board the score was read from.
    Statement rank(c.db, kRankSql);
    rank.bind(1, mode).bind(2, best.integer(0)).bind(3, best.integer(1));
    rank.step();
    return rank.integer(0);
}

std::optional<EntryRecord> SqliteStore::entry(std::int64_t id) {
    Lease c(pool);
    // Only accepted games are found: one that is waiting, refused or removed looks the same as an
    // id that doesn't exist.
    static const std::string sql = BoardSchema::withStates(
        "SELECT r.id, p.name, r.mode, r.score, r.frames, r.submitted FROM replays r "
        "JOIN players p ON p.id = r.player_id WHERE r.id = ?1 AND r.status = {accepted}");
    Statement s(c.db, sql.c_str());
    s.bind(1, id);
    if (!s.step())
        return std::nullopt;
    return entryFrom(s, 0);
}

std::optional<Bytes> SqliteStore::replayBytes(std::int64_t id) {
    Lease c(pool);
    static const std::string sql =
        BoardSchema::withStates("SELECT bytes FROM replays WHERE id = ?1 AND status = {accepted}");
    Statement s(c.db, sql.c_str());
    s.bind(1, id);
    if (!s.step())
        return std::nullopt;
    return s.blob(0);
}

void SqliteStore::insertVerified(const std::vector<EntryRecord>& entries) {
    Lease c(pool);
    WriteTransaction t(c.db);
    // DO UPDATE and not DO NOTHING, because RETURNING gives no row for a skipped insert and the
    // player's id is needed in both cases.
    Statement player(c.db, "INSERT INTO players (name, name_key, key_hash, key_salt, first_used) "
                           "VALUES (?1, ?3, x'', x'', ?2) "
                           "ON CONFLICT (name_key) DO UPDATE SET owned = 1 RETURNING id");
    static const std::string replaySql = BoardSchema::withStates(
        "INSERT INTO replays (player_id, mode, bytes, submitted, status, score, frames) "
        "VALUES (?1, ?2, x'', ?3, {accepted}, ?4, ?5)");
    Statement replay(c.db, replaySql.c_str());
    // The same rule as keepIfBest: an equal score leaves the earlier replay in place.
    Statement best(c.db, "INSERT INTO bests (mode, player_id, replay_id, score) VALUES (?1, ?2, ?3, ?4) "
                         "ON CONFLICT (mode, player_id) DO UPDATE SET replay_id = excluded.replay_id, "
                         "score = excluded.score WHERE excluded.score > bests.score");
    // An entry's own id is not used: the replays get new ones in the order of the list, and that
    // order settles ties.
    for (const EntryRecord& e : entries) {
        player.bind(1, e.name).bind(2, e.submitted).bind(3, NameKey::of(e.name).key);
        player.step();
        const std::int64_t playerId = player.integer(0);
        // The id comes back before the statement has finished; stepping on to the end completes
        // it.
        while (player.step()) {
        }
        replay.bind(1, playerId).bind(2, e.mode).bind(3, e.submitted).bind(4, e.score).bind(5, e.frames);
        replay.step();
        // The last rowid is the replay's only because replay.step() was the latest insert on this
        // connection.
        best.bind(1, e.mode).bind(2, playerId).bind(3, sqlite3_last_insert_rowid(c.db)).bind(4, e.score);
        best.step();
        player.reset();
        replay.reset();
        best.reset();
    }
    // Recounted for every mode at once, as the loop keeps no tally of which bests were new.
    run(c.db, "UPDATE board_versions SET version = version + 1, "
              "total = (SELECT COUNT(*) FROM bests WHERE bests.mode = board_versions.mode)");
    t.commit();
    noteChange();
}

void SqliteStore::eraseEverything() {
    Lease c(pool);
    WriteTransaction t(c.db);
    // Foreign keys are on, so rows that refer to others go first: bests, then replays, then
    // players. The board_versions rows stay and their version moves on, so a reader holding an old
    // number sees that the board changed.
    run(c.db, "DELETE FROM bests; DELETE FROM replays; DELETE FROM players; DELETE FROM bans; DELETE FROM "
              "key_bans; "
              "DELETE FROM audit; "
              "UPDATE board_versions SET version = version + 1, total = 0;");
    t.commit();
    noteChange();
}

namespace {

void writeAudit(sqlite3* db, std::int64_t now, const char* action, const std::string& target,
                const std::string& reason) {
    // Runs inside the caller's transaction, so an action and its record are stored together or not
    // at all.
    Statement s(db, "INSERT INTO audit (at, action, target, reason) VALUES (?1, ?2, ?3, ?4)");
    s.bind(1, now).bind(2, std::string(action)).bind(3, target).bind(4, reason);
    s.step();
}

// The player's best in the mode made again from their accepted replays, and the mode's count.
void refreshBest(sqlite3* db, std::int64_t mode, std::int64_t playerId) {
    // Highest score first and lowest id among equals, as in keepIfBest. With accepted games of 300
    // (id 4), 500 (id 7) and 500 (id 9), id 7 becomes the best.
    static const std::string bestSql = BoardSchema::withStates(
        "INSERT INTO bests (mode, player_id, replay_id, score) SELECT mode, player_id, id, score FROM "
        "replays "
        "WHERE player_id = ?2 AND mode = ?1 AND status = {accepted} ORDER BY score DESC, id ASC LIMIT 1");
    // The old row is dropped first because the insert below may add nothing: a player with no
    // accepted game left in the mode must leave the board.
    Statement drop(db, "DELETE FROM bests WHERE mode = ?1 AND player_id = ?2");
    drop.bind(1, mode).bind(2, playerId);
    drop.step();
    Statement best(db, bestSql.c_str());
    best.bind(1, mode).bind(2, playerId);
    best.step();
    // Counted afresh, since the player may have joined the board, left it or stayed on it.
    Statement bump(db, "UPDATE board_versions SET version = version + 1, "
                       "total = (SELECT COUNT(*) FROM bests WHERE mode = ?1) WHERE mode = ?1");
    bump.bind(1, mode);
    bump.step();
}

} // namespace

bool SqliteStore::removeEntry(std::int64_t id, const std::string& reason, std::int64_t now) {
    // Only the status changes and the replay's bytes stay, which is what lets restoreEntry bring
    // the game back.
    return setEntryStatus(id, JobStatus::Accepted, JobStatus::Removed, "remove", reason, now);
}

bool SqliteStore::restoreEntry(std::int64_t id, const std::string& reason, std::int64_t now) {
    return setEntryStatus(id, JobStatus::Removed, JobStatus::Accepted, "restore", reason, now);
}

bool SqliteStore::setEntryStatus(std::int64_t id, JobStatus from, JobStatus to, const char* action,
                                 const std::string& reason, std::int64_t now) {
    Lease c(pool);
    WriteTransaction t(c.db);
    // Matching on the from state makes a repeat harmless: a second removal finds no row, returns
    // false and leaves no audit record.
    Statement mark(c.db,
                   "UPDATE replays SET status = ?3 WHERE id = ?1 AND status = ?2 RETURNING mode, player_id");
    mark.bind(1, id).bind(2, stateNumber(from)).bind(3, stateNumber(to));
    if (!mark.step())
        return false;
    const std::int64_t mode = mark.integer(0), playerId = mark.integer(1);
    // A write that hasn't been stepped to its end would make the COMMIT below fail.
    while (mark.step()) {
    }
    // After the status update, because it picks the best from the rows that are accepted now. It
    // runs even if this game wasn't the player's best.
    refreshBest(c.db, mode, playerId);
    writeAudit(c.db, now, action, std::to_string(id), reason);
    t.commit();
    noteChange();
    return true;
}

bool SqliteStore::banName(const std::string& name, const std::string& reason, std::int64_t now) {
    Lease c(pool);
    WriteTransaction t(c.db);
    Statement s(c.db,
                "INSERT INTO bans (name, reason, since) VALUES (?1, ?2, ?3) ON CONFLICT (name) DO NOTHING");
    s.bind(1, name).bind(2, reason).bind(3, now);
    s.step();
    // The name is banned already: its first reason and date stay, and nothing goes into the audit.
    // Names are compared just as they are passed in.
    if (sqlite3_changes(c.db) == 0)
        return false;
    writeAudit(c.db, now, "ban", name, reason);
    t.commit();
    return true;
}

bool SqliteStore::unbanName(const std::string& name, const std::string& reason, std::int64_t now) {
    Lease c(pool);
    WriteTransaction t(c.db);
    Statement s(c.db, "DELETE FROM bans WHERE name = ?1");
    s.bind(1, name);
    s.step();
    // There was no such ban, so false is returned and no record is written.
    if (sqlite3_changes(c.db) == 0)
        return false;
    writeAudit(c.db, now, "unban", name, reason);
    t.commit();
    return true;
}

std::optional<std::string> SqliteStore::nameBan(const std::string& name) {
    Lease c(pool);
    Statement s(c.db, "SELECT reason FROM bans WHERE name = ?1");
    s.bind(1, name);
    // nullopt means not banned. A ban with an empty reason still returns a value, so callers must
    // test the optional and not the text.
    if (!s.step())
        return std::nullopt;
    return s.text(0);
}

bool SqliteStore::banKey(const std::string& keyPrint, const std::string& name, const std::string& reason,
                         std::int64_t now) {
    Lease c(pool);
    WriteTransaction t(c.db);
    // The ban rests on keyPrint alone; name goes only into the audit record's target.
    Statement s(c.db, "INSERT INTO key_bans (key_print, reason, since) VALUES (?1, ?2, ?3) "
                      "ON CONFLICT (key_print) DO NOTHING");
    s.bind(1, keyPrint).bind(2, reason).bind(3, now);
    s.step();
    if (sqlite3_changes(c.db) == 0)
        return false;
    writeAudit(c.db, now, "ban-key", keyTarget(name, keyPrint), reason);
    t.commit();
    return true;
}

bool SqliteStore::unbanKey(const std::string& keyPrint, const std::string& name, const std::string& reason,
                           std::int64_t now) {
    Lease c(pool);
    WriteTransaction t(c.db);
    // Lifts the ban by keyPrint alone, whatever name is passed; the name matters only to the audit
    // record.
    Statement s(c.db, "DELETE FROM key_bans WHERE key_print = ?1");
    s.bind(1, keyPrint);
    s.step();
    if (sqlite3_changes(c.db) == 0)
        return false;
    writeAudit(c.db, now, "unban-key", keyTarget(name, keyPrint), reason);
    t.commit();
    return true;
}

std::optional<std::string> SqliteStore::keyBan(const std::string& keyPrint) {
    Lease c(pool);
    Statement s(c.db, "SELECT reason FROM key_bans WHERE key_print = ?1");
    s.bind(1, keyPrint);
    if (!s.step())
        return std::nullopt;
    return s.text(0);
}

std::vector<QueuedJob> SqliteStore::waitingJobs() {
    // By id, the order in which claimJob looks for work. A job under verification is listed too,
    // with the time its lease ends.
    static const std::string sql = BoardSchema::withStates(
        "SELECT r.id, p.name, r.mode, r.status, r.attempts, r.submitted, r.lease_until FROM replays r "
        "JOIN players p ON p.id = r.player_id WHERE r.status IN ({queued}, {verifying}) ORDER BY r.id");
    Lease c(pool);
    Statement s(c.db, sql.c_str());
    std::vector<QueuedJob> jobs;
    while (s.step())
        jobs.push_back({s.integer(0), s.text(1), static_cast<int>(s.integer(2)),
                        static_cast<JobStatus>(s.integer(3)), static_cast<int>(s.integer(4)), s.integer(5),
                        s.integer(6)});
    return jobs;
}

std::vector<Refusal> SqliteStore::recentRefusals(int limit) {
    // Newest submission first: the order is that of the ids, not of when the refusals were made.
    static const std::string sql =
        BoardSchema::withStates("SELECT r.id, p.name, r.mode, r.submitted, r.reason FROM replays r JOIN "
                                "players p ON p.id = r.player_id "
                                "WHERE r.status = {refused} ORDER BY r.id DESC LIMIT ?1");
    Lease c(pool);
    Statement s(c.db, sql.c_str());
    s.bind(1, limit);
    std::vector<Refusal> refusals;
    while (s.step())
        refusals.push_back(
            {s.integer(0), s.text(1), static_cast<int>(s.integer(2)), s.integer(3), s.text(4)});
    return refusals;
}

std::vector<AuditRecord> SqliteStore::auditTrail(int limit) {
    Lease c(pool);
    // Ids rise as records are added, so the latest actions come first. SQLite takes a negative
    // limit as no limit.
    Statement s(c.db, "SELECT id, at, action, target, reason FROM audit ORDER BY id DESC LIMIT ?1");
    s.bind(1, limit);
    std::vector<AuditRecord> trail;
    while (s.step())
        trail.push_back({s.integer(0), s.integer(1), s.text(2), s.text(3), s.text(4)});
    return trail;
}

// SQLite's online backup: the copy is one snapshot, taken a few pages at a time so the boards'
// writers wait on it only briefly.
bool SqliteStore::backup(const std::string& file, std::string& error) {
    std::error_code exists;
    // Refuses when the file is there and also when that can't be found out, because the backup
    // would replace what an existing database holds.
    if (std::filesystem::exists(file, exists) || exists) {
        error = file + " already exists";
        return false;
    }
    sqlite3* copy = nullptr;
    if (sqlite3_open_v2(file.c_str(), &copy, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
        error = "cannot make " + file + ": " + (copy ? sqlite3_errmsg(copy) : "out of memory");
        sqlite3_close(copy);
        return false;
    }
    Lease c(pool);
    // When this fails it returns null and leaves the error in copy, where the message below is
    // read from.
    sqlite3_backup* b = sqlite3_backup_init(copy, "main", c.db, "main");
    int rc = b ? SQLITE_OK : SQLITE_ERROR;
    // Goes on while steps succeed or only meet a lock, and ends at SQLITE_DONE or a real error. A
    // locked step is tried again after 20 ms.
    while (b && (rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED)) {
        rc = sqlite3_backup_step(b, 256);
        if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
            sqlite3_sleep(20);
    }
    // Must come before copy is closed, as an unfinished backup still holds on to it.
    if (b)
        sqlite3_backup_finish(b);
    // Both are needed: rc tells that the last page was reached, copy's error code that finishing
    // it went well.
    const bool ok = rc == SQLITE_DONE && sqlite3_errcode(copy) == SQLITE_OK;
    if (!ok)
        error = std::string("the backup failed: ") + sqlite3_errmsg(copy);
    sqlite3_close(copy);
    // Half a copy is removed, or the next try under the same name would be turned away by the
    // check at the top.
    if (!ok)
        std::filesystem::remove(file, exists);
    return ok;
}
