// Index: the libpq helpers (Params, Result, Transaction, entryFrom, the array literals, the
// rank's SQL and the queue's lock); the pool (Lease, connect, open, the destructor); then
// BoardStore's calls in its order: players, the verification queue (enqueue, claimJob, finishJob,
// jobState), reading the boards, and the tests' and benchmarks' insertVerified and
// eraseEverything.
#include "board/store/PostgresStore.h"

#include "board/identity/NameKey.h"
#include "board/store/BoardSchema.h"
#include "board/store/OldNameKeys.h"

#include <libpq-fe.h>

#include <cstdlib>
#include <stdexcept>

namespace {

// A query's parameters: text, or bytes sent as binary (bytea).
class Params {
  public:
    // The order of the calls is the numbering: the first value added becomes $1, the second $2.
    // Each call must push one value and one format, since Result hands the two lists to libpq as
    // parallel arrays.
    Params& text(const std::string& v) {
        values.push_back(v);
        formats.push_back(0);
        return *this;
    }
    Params& number(std::int64_t v) { return text(std::to_string(v)); }
    Params& bytes(const Bytes& v) {
        // Copied byte for byte, zero bytes included; format 1 makes libpq go by the length instead
        // of stopping at the first zero.
        values.emplace_back(v.begin(), v.end());
        formats.push_back(1);
        return *this;
    }
    std::vector<std::string> values;
    std::vector<int> formats;
};

// One result, cleared when it goes out of scope. Columns come back as text; bytea as \x hex.
class Result {
  public:
    // Runs the statement and throws StoreError unless it succeeded, so a Result that exists can be
    // read without another check. PQexecParams takes a single statement per call, and the null
    // type list leaves the server to infer each parameter's type from its place in the SQL.
    Result(PGconn* db, const char* sql, const Params& p = Params()) {
        std::vector<const char*> values;
        std::vector<int> lengths;
        for (const std::string& v : p.values) {
            // These pointers look into p's strings, which live until the constructor returns even
            // when the caller passes a temporary Params.
            values.push_back(v.data());
            lengths.push_back(static_cast<int>(v.size()));
        }
        res = PQexecParams(db, sql, static_cast<int>(values.size()), nullptr, values.data(), lengths.data(),
                           p.formats.data(), 0);
        const ExecStatusType status = PQresultStatus(res);
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
            // The message is cut at its first newline to keep errors to one line. The result is
            // cleared by hand because a constructor that throws gets no destructor call.
            const std::string message = PQerrorMessage(db);
            PQclear(res);
            throw StoreError("postgresql: " + message.substr(0, message.find('\n')));
        }
    }
    ~Result() { PQclear(res); }
    Result(const Result&) = delete;
    Result& operator=(const Result&) = delete;

    int rows() const { return PQntuples(res); }
    std::string text(int r, int c) const {
        return std::string(PQgetvalue(res, r, c), PQgetlength(res, r, c));
    }
    std::int64_t integer(int r, int c) const { return std::strtoll(PQgetvalue(res, r, c), nullptr, 10); }
    bool isNull(int r, int c) const { return PQgetisnull(res, r, c) != 0; }
    // In the text format a boolean arrives as "t" or "f".
    bool boolean(int r, int c) const { return PQgetvalue(res, r, c)[0] == 't'; }
    Bytes bytes(int r, int c) const {
        std::size_t length = 0;
        // libpq allocates the decoded buffer, so it is copied into a vector and then freed with
        // PQfreemem.
        unsigned char* raw =
            PQunescapeBytea(reinterpret_cast<const unsigned char*>(PQgetvalue(res, r, c)), &length);
        if (!raw)
            throw StoreError("postgresql: out of memory");
        Bytes out(raw, raw + length);
        PQfreemem(raw);
        return out;
    }

  private:
    PGresult* res = nullptr;
};

// Rolls back unless commit() succeeded, so a caller can leave by an early return or an exception
// without cleaning up. Declare it after the Lease: destructors run in reverse, so the rollback
// comes before the pool examines the connection, which then is idle and can be lent again.
class Transaction {
  public:
    explicit Transaction(PGconn* db) : db(db) { Result begin(db, "BEGIN"); }
    ~Transaction() {
        if (!done)
            PQclear(PQexec(db, "ROLLBACK"));
    }
    void commit() {
        // If COMMIT throws, done stays false and the destructor still sends ROLLBACK.
        Result end(db, "COMMIT");
        done = true;
    }

  private:
    PGconn* db;
    bool done = false;
};

// Reads six columns in the order of kEntryColumns, starting at column `first`. board() passes 1
// because its column 0 is the total.
EntryRecord entryFrom(const Result& r, int row, int first = 0) {
    EntryRecord e;
    e.id = r.integer(row, first);
    e.name = r.text(row, first + 1);
    e.mode = static_cast<int>(r.integer(row, first + 2));
    e.score = static_cast<std::uint32_t>(r.integer(row, first + 3));
    e.frames = static_cast<std::uint32_t>(r.integer(row, first + 4));
    e.submitted = r.integer(row, first + 5);
    return e;
}

// A PostgreSQL array literal of texts: every element quoted, quotes and backslashes escaped.
std::string textArray(const std::vector<std::string>& items) {
    // The two names a"b and c become {"a\"b","c"}. Quoting each element keeps commas, braces, an
    // empty name or the word NULL from being read as array syntax. No items give {}.
    std::string out = "{";
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i)
            out += ',';
        out += '"';
        for (char c : items[i]) {
            if (c == '"' || c == '\\')
                out += '\\';
            out += c;
        }
        out += '"';
    }
    return out + "}";
}

// The values 3, 5 and 8 become {3,5,8}; digits need no quoting.
template <typename T> std::string numberArray(const std::vector<T>& items) {
    std::string out = "{";
    for (std::size_t i = 0; i < items.size(); ++i)
        out += (i ? "," : "") + std::to_string(items[i]);
    return out + "}";
}

// A query using these must alias replays as r and players as p, and the order must stay in step
// with entryFrom().
constexpr const char* kEntryColumns = "r.id, p.name, r.mode, r.score, r.frames, r.submitted";
// Two range counts, each one walk along bests_order.
constexpr const char* kRankSql =
    "SELECT 1 + (SELECT COUNT(*) FROM bests WHERE mode = $1 AND score > $2) "
    "+ (SELECT COUNT(*) FROM bests WHERE mode = $1 AND score = $2 AND replay_id < $3)";
// Transaction-scoped advisory locks, one number per purpose, held by every process on the
// database. The queue's serialises the queue-limit check...
constexpr const char* kQueueLock = "SELECT pg_advisory_xact_lock(7460001)";
// ...and the schema's keeps two boards starting at once from racing on CREATE TABLE IF NOT EXISTS.
constexpr const char* kSchemaLock = "SELECT pg_advisory_xact_lock(7460002)";

int stateNumber(JobStatus s) {
    return static_cast<int>(s);
}

// A board made before name keys, inside open()'s locked transaction: the columns added, the old
// UNIQUE on name dropped, and every player's name composed and keyed.
void addNameKeys(PGconn* db) {
    // A players table that tables() has just created already has the column, so a new board
    // returns here. An older table was left as it was by CREATE TABLE IF NOT EXISTS and goes on to
    // be altered.
    Result has(db, "SELECT COUNT(*) FROM information_schema.columns WHERE table_schema = current_schema() "
                   "AND table_name = 'players' AND column_name = 'name_key'");
    if (has.integer(0, 0) == 1)
        return;
    Result alter(db, BoardSchema::kPostgresNameKeys);
    Result all(db, "SELECT id, name FROM players");
    std::vector<OldNameKeys::Player> players;
    for (int i = 0; i < all.rows(); ++i)
        players.push_back({all.integer(i, 0), all.text(i, 1), ""});
    // NULLIF turns the empty key of a later duplicate into NULL, which the unique index made
    // afterwards allows to repeat. The names are written back too, since keysFor() may have
    // changed them.
    for (const OldNameKeys::Player& p : OldNameKeys::keysFor(players))
        Result set(db, "UPDATE players SET name = $2, name_key = NULLIF($3, '') WHERE id = $1",
                   Params().number(p.id).text(p.name).text(p.key));
}

// A claim whose every game was refused owns nothing: the name is free again. Inside the caller's
// transaction; the row lock first, so a job being queued for the claim is committed, and then counted.
void letGoOfRefusedClaim(PGconn* db, std::int64_t playerId) {
    // Three conditions guard the name: the row is still a claim, not an owner; and no queued or
    // verifying job of that player is left. Callers mark the refused job first, or it would count
    // as waiting and keep the name held.
    static const std::string sql = BoardSchema::withStates(
        "UPDATE players SET name_key = NULL WHERE id = $1 AND owned = 0 AND NOT EXISTS "
        "(SELECT 1 FROM replays WHERE player_id = $1 AND status IN ({queued}, {verifying}))");
    // A separate statement on purpose: under PostgreSQL's default READ COMMITTED each statement
    // sees what was committed before it began. Once this lock is granted, the update below sees a
    // job that enqueue() committed while holding its share lock.
    Result lock(db, "SELECT 1 FROM players WHERE id = $1 FOR UPDATE", Params().number(playerId));
    Result letGo(db, sql.c_str(), Params().number(playerId));
}

// The queue's length against its limit, inside the caller's transaction, serialised with every
// other process's check.
bool queueFull(PGconn* db, int queueLimit) {
    static const std::string sql =
        BoardSchema::withStates("SELECT COUNT(*) FROM replays WHERE status IN ({queued}, {verifying})");
    // The advisory lock lasts until the caller's transaction ends, so the caller's insert happens
    // under it as well. Without it, two processes could both count 99 jobs against a limit of 100
    // and both add one.
    Result lock(db, kQueueLock);
    Result waiting(db, sql.c_str());
    // Jobs being verified count along with those waiting, and a count equal to the limit is
    // already full.
    return waiting.integer(0, 0) >= queueLimit;
}

// Columns not named here take their defaults: score, frames, lease_until and attempts 0, and an
// empty reason. RETURNING gives the new id without a second query.
std::int64_t insertJob(PGconn* db, std::int64_t playerId, int mode, const Bytes& replay, std::int64_t now) {
    static const std::string sql =
        BoardSchema::withStates("INSERT INTO replays (player_id, mode, bytes, submitted, status) VALUES ($1, "
                                "$2, $3, $4, {queued}) RETURNING id");
    Result r(db, sql.c_str(), Params().number(playerId).number(mode).bytes(replay).number(now));
    return r.integer(0, 0);
}

} // namespace

// The pool opens further connections through connect() when a borrower finds none idle. Its opener
// holds `this`, which stays valid because open() builds the store on the heap and the pool belongs
// to it.
PostgresStore::PostgresStore(std::string u)
    : url(std::move(u)),
      pool({[this](std::string& error) { return connect(error); },
            // Lost, or left inside a transaction: never lent again.
            [](PGconn* db) {
                // A rollback that failed leaves the connection lost or not idle, and either one
                // fails this test.
                return PQstatus(db) == CONNECTION_OK && PQtransactionStatus(db) == PQTRANS_IDLE;
            },
            [](PGconn* db) { PQfinish(db); }}) {}

PGconn* PostgresStore::connect(std::string& error) {
    // PQconnectdb gives back an object even when connecting fails, and it must be released with
    // PQfinish. It is null only when memory ran out; PQstatus reports a null connection as bad, so
    // one test covers both.
    PGconn* db = PQconnectdb(url.c_str());
    if (PQstatus(db) != CONNECTION_OK) {
        // libpq's message names the host and the failure, never the password.
        const std::string message = db ? PQerrorMessage(db) : "out of memory";
        error = "cannot connect to PostgreSQL: " + message.substr(0, message.find('\n'));
        PQfinish(db);
        return nullptr;
    }
    return db;
}

// Prepares the schema on one connection, in one transaction, and hands that connection to the pool
// only once it is committed. PostgreSQL's DDL is transactional, so a failure at any step leaves
// the database as it was. The order matters: tables, then name keys, then added columns, then the
// unique index.
std::unique_ptr<PostgresStore> PostgresStore::open(const std::string& url, std::string& error) {
    std::unique_ptr<PostgresStore> store(new PostgresStore(url));
    PGconn* db = store->connect(error);
    if (!db)
        return nullptr;
    try {
        // Without this, the IF NOT EXISTS statements would raise a notice for each table already
        // there, which libpq prints to stderr by default.
        Result quiet(db, "SET client_min_messages = warning");
        Transaction t(db);
        Result lock(db, kSchemaLock);
        // PQexec rather than Result, because the text holds many statements. An error stops the
        // batch and becomes the result returned, so checking that one status covers all of them.
        PGresult* made = PQexec(db, BoardSchema::tables(BoardSchema::kPostgres).c_str());
        const bool ok = PQresultStatus(made) == PGRES_COMMAND_OK;
        PQclear(made);
        if (!ok)
            throw StoreError(std::string("postgresql: ") + PQerrorMessage(db));
        // Must come before the index below, which needs the name_key column and would fail on
        // duplicates not yet set to NULL.
        addNameKeys(db);
        // New boards depend on this loop as well: kTables does not list the attempts column. IF
        // NOT EXISTS makes it a no-op on later starts.
        for (const BoardSchema::AddedColumn& added : BoardSchema::kAddedColumns)
            Result column(db, (std::string("ALTER TABLE ") + added.table + " ADD COLUMN IF NOT EXISTS " +
                               added.column + " " + added.definition)
                                  .c_str());
        Result index(db, BoardSchema::kNameKeyIndex);
        t.commit();
    } catch (const std::exception& e) {
        // The transaction's destructor has run by now, so the rollback was sent before the
        // connection is closed.
        error = std::string("cannot prepare the tables: ") + e.what();
        PQfinish(db);
        return nullptr;
    }
    // Adopted after the commit, so it enters the pool idle, and it counts toward the pool's limit.
    store->pool.adopt(db);
    return store;
}

PostgresStore::~PostgresStore() = default;

// Finds claims as well as owners, so callers must look at `owned`. A claim that let its name go
// has a NULL key, which equals nothing, and is not found. The unique index means one row at most.
std::optional<PlayerRecord> PostgresStore::findPlayer(const std::string& nameKey) {
    Lease c(pool);
    Result r(
        c.db,
        "SELECT id, name, key_hash, key_salt, first_used, owned, key_print FROM players WHERE name_key = $1",
        Params().text(nameKey));
    if (r.rows() == 0)
        return std::nullopt;
    PlayerRecord p;
    p.id = r.integer(0, 0);
    p.name = r.text(0, 1);
    p.nameKey = nameKey;
    p.keyHash = r.bytes(0, 2);
    p.keySalt = r.bytes(0, 3);
    p.firstUsed = r.integer(0, 4);
    p.owned = r.integer(0, 5) != 0;
    p.keyPrint = r.text(0, 6); // NULL reads as empty
    return p;
}

void PostgresStore::recordKeyPrint(std::int64_t playerId, const std::string& keyPrint) {
    Lease c(pool);
    // The IS NULL condition makes the first fingerprint stick: a later call matches no row and
    // changes nothing, without an error.
    Result r(c.db, "UPDATE players SET key_print = $2 WHERE id = $1 AND key_print IS NULL",
             Params().number(playerId).text(keyPrint));
}

// The same count as queueFull() but without the lock, so it suits a display; the limit itself is
// enforced inside the enqueue transactions.
std::int64_t PostgresStore::queuedJobs() {
    Lease c(pool);
    static const std::string sql =
        BoardSchema::withStates("SELECT COUNT(*) FROM replays WHERE status IN ({queued}, {verifying})");
    Result waiting(c.db, sql.c_str());
    return waiting.integer(0, 0);
}

// Takes the queue lock, then a share lock on the player's row, then inserts. Both early returns
// leave through the transaction's rollback, which releases the locks.
std::int64_t PostgresStore::enqueue(std::int64_t playerId, int mode, const Bytes& replay, std::int64_t now,
                                    int queueLimit) {
    Lease c(pool);
    Transaction t(c.db);
    if (queueFull(c.db, queueLimit))
        return 0;
    // FOR SHARE: a refusal letting the claim's name go waits for this job, and then sees it.
    Result holds(c.db, "SELECT 1 FROM players WHERE id = $1 AND name_key IS NOT NULL FOR SHARE",
                 Params().number(playerId));
    // If the refusal got to the row first, the share lock waits for it to commit and then tests
    // name_key again; it is NULL by then, so no row comes back and nothing is queued.
    if (holds.rows() == 0)
        return kNameLetGo;
    const std::int64_t id = insertJob(c.db, playerId, mode, replay, now);
    t.commit();
    return id;
}

// The claim's player row and its first job are committed together. Were they separate, a failure
// between them would leave a name held by a player with no job whose refusal could ever release
// it.
std::int64_t PostgresStore::enqueueClaim(PlayerRecord& claim, int mode, const Bytes& replay, std::int64_t now,
                                         int queueLimit) {
    Lease c(pool);
    Transaction t(c.db);
    // Checked before the player is inserted, while the queue lock also keeps two first submissions
    // from being entered at once.
    if (queueFull(c.db, queueLimit))
        return 0;
    Result r(c.db,
             "INSERT INTO players (name, name_key, owned, key_hash, key_salt, first_used) "
             "VALUES ($1, $2, 0, $3, $4, $5) ON CONFLICT (name_key) DO NOTHING RETURNING id",
             Params()
                 .text(claim.name)
                 .text(claim.nameKey)
                 .bytes(claim.keyHash)
                 .bytes(claim.keySalt)
                 .number(claim.firstUsed));
    // DO NOTHING returns no row when the key is already held, which is how losing the name is told
    // apart from taking it.
    if (r.rows() == 0)
        return kNameLetGo;
    // The caller's record gets the id here, which insertJob() needs for the job's player.
    claim.id = r.integer(0, 0);
    claim.owned = false;
    const std::int64_t id = insertJob(c.db, claim.id, mode, replay, now);
    t.commit();
    return id;
}

// Does two things in one transaction: refuses expired jobs that have used up their attempts, then
// leases the oldest job left. With maxAttempts 3, a job whose second lease expired is taken again
// and its count becomes 3; when that lease expires too, 3 >= 3 refuses it.
std::optional<Job> PostgresStore::claimJob(std::int64_t now, std::int64_t leaseMs, int maxAttempts) {
    // The IN list looks redundant beside status = {verifying}, but it repeats the condition of the
    // partial index replays_waiting, so the planner can use that index.
    static const std::string refuseSql = BoardSchema::withStates(
        "UPDATE replays SET status = {refused}, reason = $3, bytes = NULL WHERE status IN ({queued}, "
        "{verifying}) "
        "AND status = {verifying} AND lease_until < $1 AND attempts >= $2 RETURNING player_id");
    // SKIP LOCKED passes over a row another process is claiming at this moment, so two verifiers
    // get different jobs instead of queueing for the same one. The expiry test is strict: a lease
    // until 6000 is still held at 6000 and free at 6001.
    static const std::string claimSql = BoardSchema::withStates(
        "UPDATE replays SET status = {verifying}, lease_until = $2, attempts = attempts + 1 WHERE id = ("
        "SELECT id FROM replays WHERE status IN ({queued}, {verifying}) AND (status = {queued} OR "
        "lease_until < $1) "
        "ORDER BY id LIMIT 1 FOR UPDATE SKIP LOCKED) RETURNING id, bytes, attempts");
    Lease c(pool);
    Transaction t(c.db);
    // Has to run before the claim, which tests only the lease and would hand an exhausted job out
    // once more.
    Result refuse(c.db, refuseSql.c_str(), Params().number(now).number(maxAttempts).text(kLeaseRanOut));
    // One statement may refuse several jobs, each perhaps the last one of its claim.
    for (int i = 0; i < refuse.rows(); ++i)
        letGoOfRefusedClaim(c.db, refuse.integer(i, 0));
    Result r(c.db, claimSql.c_str(), Params().number(now).number(now + leaseMs));
    // Committed even when there is no job to hand out, so that the refusals above are kept. The
    // rows in r are already in this process and can be read after the commit.
    t.commit();
    if (r.rows() == 0)
        return std::nullopt;
    Job job;
    job.id = r.integer(0, 0);
    job.bytes = r.bytes(0, 1);
    // RETURNING gives the row after the update, so this count includes the present attempt.
    job.attempts = static_cast<int>(r.integer(0, 2));
    return job;
}

// A single statement both tests the state and moves the lease, so a job finished in the meantime
// is not revived; it matches no row and the answer is false.
bool PostgresStore::renewLease(std::int64_t id, std::int64_t until) {
    static const std::string sql = BoardSchema::withStates(
        "UPDATE replays SET lease_until = $2 WHERE id = $1 AND status = {verifying} RETURNING id");
    Lease c(pool);
    Result r(c.db, sql.c_str(), Params().number(id).number(until));
    return r.rows() == 1;
}

void PostgresStore::abandonJob(std::int64_t id, const std::string& reason, int maxAttempts) {
    // Every CASE tests the same attempts value, so status, reason and bytes change together. With
    // maxAttempts 3, a job on attempt 2 goes back to the queue with its bytes, and one on attempt
    // 3 is refused and loses them.
    static const std::string sql =
        BoardSchema::withStates("UPDATE replays SET lease_until = 0, "
                                "status = CASE WHEN attempts >= $2 THEN {refused} ELSE {queued} END, "
                                "reason = CASE WHEN attempts >= $2 THEN $3 ELSE reason END, "
                                "bytes = CASE WHEN attempts >= $2 THEN NULL ELSE bytes END "
                                "WHERE id = $1 AND status = {verifying} RETURNING player_id, status");
    Lease c(pool);
    Transaction t(c.db);
    Result r(c.db, sql.c_str(), Params().number(id).number(maxAttempts).text(reason));
    // The returned status is the new one and so tells which branch was taken. A job that was no
    // longer verifying returns no row, and nothing else happens.
    if (r.rows() == 1 && r.integer(0, 1) == stateNumber(JobStatus::Refused))
        letGoOfRefusedClaim(c.db, r.integer(0, 0));
    t.commit();
}

// Records the verdict and what follows from it in one transaction: a refusal may free the claim's
// name, while an acceptance makes the player an owner and may change their best and the mode's
// version.
void PostgresStore::finishJob(std::int64_t id, const JobOutcome& outcome) {
    // Queued is accepted beside Verifying, so a verdict still counts when the job has gone back to
    // the queue. A finished job matches neither and returns no row, which the branches below test.
    static const std::string markSql = BoardSchema::withStates(
        "UPDATE replays SET status = $1, score = $2, frames = $3, reason = $4, "
        "bytes = CASE WHEN $1 = {accepted} THEN bytes ELSE NULL END "
        "WHERE id = $5 AND status IN ({queued}, {verifying}) RETURNING mode, player_id");
    Lease c(pool);
    Transaction t(c.db);
    Result job(c.db, markSql.c_str(),
               Params()
                   .number(stateNumber(outcome.accepted ? JobStatus::Accepted : JobStatus::Refused))
                   .number(outcome.score)
                   .number(outcome.frames)
                   .text(outcome.reason)
                   .number(id));
    // A job finished twice (a lease that ran out while the first verifier still worked) counts once.
    if (!outcome.accepted && job.rows() == 1)
        letGoOfRefusedClaim(c.db, job.integer(0, 1));
    if (outcome.accepted && job.rows() == 1) {
        // The mode and player come from the stored row, not from the verifier's outcome.
        const std::int64_t mode = job.integer(0, 0);
        Result own(c.db, "UPDATE players SET owned = 1 WHERE id = $1 AND owned = 0",
                   Params().number(job.integer(0, 1)));
        // Ties keep the earlier replay: only a higher score replaces a best.
        Result best(c.db,
                    "INSERT INTO bests (mode, player_id, replay_id, score) VALUES ($1, $2, $3, $4) "
                    "ON CONFLICT (mode, player_id) DO UPDATE SET replay_id = EXCLUDED.replay_id, "
                    "score = EXCLUDED.score WHERE EXCLUDED.score > bests.score RETURNING (xmax = 0)",
                    Params().number(mode).number(job.integer(0, 1)).number(id).number(outcome.score));
        // A row comes back only if bests changed, and xmax = 0 marks a fresh insert as against an
        // update. A player's first best adds 1 to both version and total; 700 over an earlier 500
        // adds 1 to version alone; 500 again or 400 returns no row and leaves both.
        if (best.rows() == 1)
            Result bump(c.db,
                        "UPDATE board_versions SET version = version + 1, total = total + $2 WHERE mode = $1",
                        Params().number(mode).number(best.boolean(0, 0) ? 1 : 0));
    }
    t.commit();
    // Comes after the commit, so whoever sees the counter move can already read the new rows. It
    // also moves for a refusal, which costs no more than rebuilding cached pages.
    noteChange();
}

JobState PostgresStore::jobState(std::int64_t id) {
    Lease c(pool);
    Result r(c.db, "SELECT status, mode, score, frames, reason, player_id FROM replays WHERE id = $1",
             Params().number(id));
    // Starts out as Missing, which is what an unknown id returns. Unlike entry(), this query does
    // not filter by state, so refused and removed jobs are reported too.
    JobState state;
    if (r.rows() == 0)
        return state;
    state.status = static_cast<JobStatus>(r.integer(0, 0));
    state.mode = static_cast<int>(r.integer(0, 1));
    state.score = static_cast<std::uint32_t>(r.integer(0, 2));
    state.frames = static_cast<std::uint32_t>(r.integer(0, 3));
    state.reason = r.text(0, 4);
    state.playerId = r.integer(0, 5);
    return state;
}

std::int64_t PostgresStore::boardVersion(int mode) {
    Lease c(pool);
    Result r(c.db, "SELECT version FROM board_versions WHERE mode = $1", Params().number(mode));
    // A mode without a row in board_versions reads as version 0; the schema seeds modes 0, 1 and
    // 2.
    return r.rows() ? r.integer(0, 0) : 0;
}

// The total and the rows in one statement, so they come from one snapshot: a page never counts
// a player its rows leave out.
BoardSlice PostgresStore::board(int mode, int offset, int limit) {
    // The left join keeps the board_versions row even when the page is empty, so an offset past
    // the end still gives the total. The inner ORDER BY picks the page, and the outer one is
    // needed because a join promises no order.
    Lease c(pool);
    BoardSlice slice;
    Result r(
        c.db,
        "SELECT v.total, x.id, x.name, x.mode, x.score, x.frames, x.submitted FROM board_versions v "
        "LEFT JOIN LATERAL (SELECT r.id, p.name, r.mode, r.score, r.frames, r.submitted, b.score AS best, "
        "b.replay_id FROM bests b JOIN replays r ON r.id = b.replay_id JOIN players p ON p.id = b.player_id "
        "WHERE b.mode = $1 ORDER BY b.score DESC, b.replay_id ASC LIMIT $2 OFFSET $3) x ON true "
        "WHERE v.mode = $1 ORDER BY x.best DESC, x.replay_id ASC",
        Params().number(mode).number(limit).number(offset));
    for (int i = 0; i < r.rows(); ++i) {
        slice.total = r.integer(i, 0);
        // An empty page arrives as one row whose entry columns are NULL. Ranks follow from the
        // position: with offset 20, the first row is rank 21.
        if (!r.isNull(i, 1))
            slice.entries.push_back({offset + i + 1, entryFrom(r, i, 1)});
    }
    return slice;
}

// At most one row per mode, by the primary key of bests. A claim still being verified has no
// bests, so its name gives an empty list.
std::vector<RankedEntry> PostgresStore::playerBests(const std::string& nameKey) {
    Lease c(pool);
    Result r(c.db,
             (std::string("SELECT ") + kEntryColumns +
              " FROM bests b JOIN replays r ON r.id = b.replay_id "
              "JOIN players p ON p.id = b.player_id WHERE p.name_key = $1 ORDER BY b.mode")
                 .c_str(),
             Params().text(nameKey));
    std::vector<RankedEntry> bests;
    for (int i = 0; i < r.rows(); ++i)
        bests.push_back({0, entryFrom(r, i)});
    return bests;
}

// Reads the mode's whole board. The ORDER BY must agree with BoardKey's operator<: higher score
// first, then the lower replay id.
std::vector<BoardKey> PostgresStore::boardOrder(int mode) {
    Lease c(pool);
    Result r(c.db, "SELECT score, replay_id FROM bests WHERE mode = $1 ORDER BY score DESC, replay_id ASC",
             Params().number(mode));
    std::vector<BoardKey> order;
    order.reserve(static_cast<std::size_t>(r.rows()));
    for (int i = 0; i < r.rows(); ++i)
        order.push_back({static_cast<std::uint32_t>(r.integer(i, 0)), r.integer(i, 1)});
    return order;
}

std::int64_t PostgresStore::rankOfBest(int mode, std::int64_t playerId) {
    Lease c(pool);
    Result best(c.db, "SELECT score, replay_id FROM bests WHERE mode = $1 AND player_id = $2",
                Params().number(mode).number(playerId));
    if (best.rows() == 0)
        return 0;
    // One plus those ahead. With bests of 900 (replay 4), 700 (replay 5) and 700 (replay 9), the
    // owner of replay 9 gets 1 + 1 higher + 1 equal but earlier = 3.
    Result rank(c.db, kRankSql, Params().number(mode).number(best.integer(0, 0)).number(best.integer(0, 1)));
    return rank.integer(0, 0);
}

// Looks in replays, not bests, so an accepted replay that is not the player's best is found as
// well. Refused, waiting and removed ones look the same as an unknown id.
std::optional<EntryRecord> PostgresStore::entry(std::int64_t id) {
    Lease c(pool);
    static const std::string sql = BoardSchema::withStates(
        std::string("SELECT ") + kEntryColumns +
        " FROM replays r JOIN players p ON p.id = r.player_id WHERE r.id = $1 AND r.status = {accepted}");
    Result r(c.db, sql.c_str(), Params().number(id));
    if (r.rows() == 0)
        return std::nullopt;
    return entryFrom(r, 0);
}

// A removed replay still has its bytes in the table, but the state test withholds them until it is
// restored. Rows made by insertVerified() give an empty value, not nullopt.
std::optional<Bytes> PostgresStore::replayBytes(std::int64_t id) {
    Lease c(pool);
    static const std::string sql =
        BoardSchema::withStates("SELECT bytes FROM replays WHERE id = $1 AND status = {accepted}");
    Result r(c.db, sql.c_str(), Params().number(id));
    if (r.rows() == 0)
        return std::nullopt;
    return r.bytes(0, 0);
}

void PostgresStore::insertVerified(const std::vector<EntryRecord>& entries) {
    // Six parallel arrays, one element per entry in each; unnest pairs them up again by position.
    std::vector<std::string> names, keys;
    std::vector<int> modes;
    std::vector<std::int64_t> scores, frames, submitted;
    for (const EntryRecord& e : entries) {
        names.push_back(e.name);
        keys.push_back(NameKey::of(e.name).key);
        modes.push_back(e.mode);
        scores.push_back(e.score);
        frames.push_back(e.frames);
        submitted.push_back(e.submitted);
    }
    // A chain in one statement: the input rows make or find their players, the replays are stored
    // for those players, and the best of each becomes a candidate for bests. DO UPDATE SET owned =
    // 1 is used because DO NOTHING would return no id for an existing player. DISTINCT ON leaves
    // one row per mode and player, since ON CONFLICT DO UPDATE refuses to touch the same row
    // twice.
    static const std::string fillSql = BoardSchema::withStates(
        "WITH input AS (SELECT * FROM unnest($1::text[], $2::int[], $3::bigint[], $4::bigint[], "
        "$5::bigint[], "
        "  $6::text[]) WITH ORDINALITY AS t(name, mode, score, frames, submitted, name_key, n)), "
        "named AS (INSERT INTO players (name, name_key, key_hash, key_salt, first_used) "
        "  SELECT DISTINCT ON (name_key) name, name_key, '', '', submitted FROM input ORDER BY name_key, n "
        "  ON CONFLICT (name_key) DO UPDATE SET owned = 1 RETURNING id, name_key), "
        "stored AS (INSERT INTO replays (player_id, mode, bytes, submitted, status, score, frames) "
        "  SELECT named.id, i.mode, '', i.submitted, {accepted}, i.score, i.frames FROM input i "
        "  JOIN named ON named.name_key = i.name_key ORDER BY i.n RETURNING id, player_id, mode, score) "
        "INSERT INTO bests (mode, player_id, replay_id, score) "
        "  SELECT DISTINCT ON (mode, player_id) mode, player_id, id, score FROM stored "
        "  ORDER BY mode, player_id, score DESC, id "
        "ON CONFLICT (mode, player_id) DO UPDATE SET replay_id = EXCLUDED.replay_id, score = EXCLUDED.score "
        "  WHERE EXCLUDED.score > bests.score");
    Lease c(pool);
    Transaction t(c.db);
    // One statement per batch: the rows travel as arrays, unnested on the server.
    Result fill(c.db, fillSql.c_str(),
                Params()
                    .text(textArray(names))
                    .text(numberArray(modes))
                    .text(numberArray(scores))
                    .text(numberArray(frames))
                    .text(numberArray(submitted))
                    .text(textArray(keys)));
    // Totals are counted afresh because the batch does not report how many players were new. All
    // modes move a version, even those the batch did not touch.
    Result count(c.db, "UPDATE board_versions SET version = version + 1, "
                       "total = (SELECT COUNT(*) FROM bests WHERE bests.mode = board_versions.mode)");
    t.commit();
    noteChange();
}

void PostgresStore::eraseEverything() {
    Lease c(pool);
    Transaction t(c.db);
    // Tables tied by foreign keys have to be truncated in the same statement. RESTART IDENTITY
    // makes ids begin at 1 again.
    Result r(c.db, "TRUNCATE bests, replays, players, bans, key_bans, audit RESTART IDENTITY");
    // The version goes up instead of back to 0, so a page cached before the erase cannot match a
    // version that comes round again.
    Result v(c.db, "UPDATE board_versions SET version = version + 1, total = 0");
    t.commit();
    noteChange();
}

namespace {

// Runs on the caller's connection inside its transaction, so a change and its audit row are kept
// or dropped together. The time is the caller's, not the database's clock.
void writeAudit(PGconn* db, std::int64_t now, const char* action, const std::string& target,
                const std::string& reason) {
    Result r(db, "INSERT INTO audit (at, action, target, reason) VALUES ($1, $2, $3, $4)",
             Params().number(now).text(action).text(target).text(reason));
}

// The player's best in the mode made again from their accepted replays, and the mode's count.
void refreshBest(PGconn* db, std::int64_t mode, std::int64_t playerId) {
    // The order picks the highest score and, among equals, the lowest id: accepted replays of 700
    // (id 5) and 700 (id 9) give id 5.
    static const std::string bestSql = BoardSchema::withStates(
        "INSERT INTO bests (mode, player_id, replay_id, score) SELECT mode, player_id, id, score FROM "
        "replays "
        "WHERE player_id = $2 AND mode = $1 AND status = {accepted} ORDER BY score DESC, id ASC LIMIT 1");
    // Deleting first lets one path serve both directions. The insert cannot conflict, and when no
    // accepted replay remains it adds nothing, so the player leaves the board.
    Result drop(db, "DELETE FROM bests WHERE mode = $1 AND player_id = $2",
                Params().number(mode).number(playerId));
    Result best(db, bestSql.c_str(), Params().number(mode).number(playerId));
    // The total is recounted, since a player may have left, returned or stayed. The version moves
    // even if the best came out the same.
    Result bump(db,
                "UPDATE board_versions SET version = version + 1, "
                "total = (SELECT COUNT(*) FROM bests WHERE mode = $1) WHERE mode = $1",
                Params().number(mode));
}

} // namespace

bool PostgresStore::removeEntry(std::int64_t id, const std::string& reason, std::int64_t now) {
    return setEntryStatus(id, JobStatus::Accepted, JobStatus::Removed, "remove", reason, now);
}

bool PostgresStore::restoreEntry(std::int64_t id, const std::string& reason, std::int64_t now) {
    return setEntryStatus(id, JobStatus::Removed, JobStatus::Accepted, "restore", reason, now);
}

// Shared by removal and restoring, which differ in the two states and the audit word. The bytes,
// score and frames stay in the row, so a restored entry comes back whole.
bool PostgresStore::setEntryStatus(std::int64_t id, JobStatus from, JobStatus to, const char* action,
                                   const std::string& reason, std::int64_t now) {
    Lease c(pool);
    Transaction t(c.db);
    // Testing `from` in the WHERE makes the change happen once: a second removal finds the row
    // already Removed, returns false and writes no audit row.
    Result mark(c.db,
                "UPDATE replays SET status = $3 WHERE id = $1 AND status = $2 RETURNING mode, player_id",
                Params().number(id).number(stateNumber(from)).number(stateNumber(to)));
    if (mark.rows() == 0)
        return false;
    // Needs the new status in place, because it rebuilds the best from rows that are Accepted at
    // this point.
    refreshBest(c.db, mark.integer(0, 0), mark.integer(0, 1));
    writeAudit(c.db, now, action, std::to_string(id), reason);
    t.commit();
    noteChange();
    return true;
}

// Stores `name` exactly as given, with no keying here, so the caller passes the name's key and
// must ask nameBan() with the same form. Boards do not change, hence no noteChange().
bool PostgresStore::banName(const std::string& name, const std::string& reason, std::int64_t now) {
    Lease c(pool);
    Transaction t(c.db);
    Result r(c.db,
             "INSERT INTO bans (name, reason, since) VALUES ($1, $2, $3) ON CONFLICT (name) DO NOTHING "
             "RETURNING name",
             Params().text(name).text(reason).number(now));
    // DO NOTHING keeps the first ban's reason and date; a repeated ban returns no row and is not
    // audited.
    if (r.rows() == 0)
        return false;
    writeAudit(c.db, now, "ban", name, reason);
    t.commit();
    return true;
}

bool PostgresStore::unbanName(const std::string& name, const std::string& reason, std::int64_t now) {
    Lease c(pool);
    Transaction t(c.db);
    // RETURNING shows whether a ban was there to delete, so lifting one that does not exist leaves
    // no audit row.
    Result r(c.db, "DELETE FROM bans WHERE name = $1 RETURNING name", Params().text(name));
    if (r.rows() == 0)
        return false;
    writeAudit(c.db, now, "unban", name, reason);
    t.commit();
    return true;
}

std::optional<std::string> PostgresStore::nameBan(const std::string& name) {
    Lease c(pool);
    Result r(c.db, "SELECT reason FROM bans WHERE name = $1", Params().text(name));
    // The optional tells banned from not banned, so a ban with an empty reason still counts as
    // one.
    if (r.rows() == 0)
        return std::nullopt;
    return r.text(0, 0);
}

// The ban rests on the fingerprint alone; `name` goes only into the audit target, as "NAME key
// FINGERPRINT" built by keyTarget().
bool PostgresStore::banKey(const std::string& keyPrint, const std::string& name, const std::string& reason,
                           std::int64_t now) {
    Lease c(pool);
    Transaction t(c.db);
    Result r(c.db,
             "INSERT INTO key_bans (key_print, reason, since) VALUES ($1, $2, $3) ON CONFLICT (key_print) DO "
             "NOTHING "
             "RETURNING key_print",
             Params().text(keyPrint).text(reason).number(now));
    if (r.rows() == 0)
        return false;
    writeAudit(c.db, now, "ban-key", keyTarget(name, keyPrint), reason);
    t.commit();
    return true;
}

bool PostgresStore::unbanKey(const std::string& keyPrint, const std::string& name, const std::string& reason,
                             std::int64_t now) {
    Lease c(pool);
    Transaction t(c.db);
    // Matches by fingerprint, so the name given here need not be the one the key was banned
    // through.
    Result r(c.db, "DELETE FROM key_bans WHERE key_print = $1 RETURNING key_print", Params().text(keyPrint));
    if (r.rows() == 0)
        return false;
    writeAudit(c.db, now, "unban-key", keyTarget(name, keyPrint), reason);
    t.commit();
    return true;
}

std::optional<std::string> PostgresStore::keyBan(const std::string& keyPrint) {
    Lease c(pool);
    Result r(c.db, "SELECT reason FROM key_bans WHERE key_print = $1", Params().text(keyPrint));
    if (r.rows() == 0)
        return std::nullopt;
    return r.text(0, 0);
}

std::vector<QueuedJob> PostgresStore::waitingJobs() {
    // Lowest id first, the order in which claimJob() considers jobs. A verifying job whose lease
    // has expired is still listed, as it waits to be taken again or refused.
    static const std::string sql = BoardSchema::withStates(
        "SELECT r.id, p.name, r.mode, r.status, r.attempts, r.submitted, r.lease_until FROM replays r "
        "JOIN players p ON p.id = r.player_id WHERE r.status IN ({queued}, {verifying}) ORDER BY r.id");
    Lease c(pool);
    Result r(c.db, sql.c_str());
    std::vector<QueuedJob> jobs;
    for (int i = 0; i < r.rows(); ++i)
        jobs.push_back({r.integer(i, 0), r.text(i, 1), static_cast<int>(r.integer(i, 2)),
                        static_cast<JobStatus>(r.integer(i, 3)), static_cast<int>(r.integer(i, 4)),
                        r.integer(i, 5), r.integer(i, 6)});
    return jobs;
}

std::vector<Refusal> PostgresStore::recentRefusals(int limit) {
    // Newest by submission, since ids are given when a replay is queued; a job refused late keeps
    // its place by id.
    static const std::string sql =
        BoardSchema::withStates("SELECT r.id, p.name, r.mode, r.submitted, r.reason FROM replays r JOIN "
                                "players p ON p.id = r.player_id "
                                "WHERE r.status = {refused} ORDER BY r.id DESC LIMIT $1");
    Lease c(pool);
    Result r(c.db, sql.c_str(), Params().number(limit));
    std::vector<Refusal> refusals;
    for (int i = 0; i < r.rows(); ++i)
        refusals.push_back({r.integer(i, 0), r.text(i, 1), static_cast<int>(r.integer(i, 2)), r.integer(i, 3),
                            r.text(i, 4)});
    return refusals;
}

std::vector<AuditRecord> PostgresStore::auditTrail(int limit) {
    Lease c(pool);
    // Ordered by id rather than by `at`, so entries sharing a millisecond still have a fixed
    // order.
    Result r(c.db, "SELECT id, at, action, target, reason FROM audit ORDER BY id DESC LIMIT $1",
             Params().number(limit));
    std::vector<AuditRecord> trail;
    for (int i = 0; i < r.rows(); ++i)
        trail.push_back({r.integer(i, 0), r.integer(i, 1), r.text(i, 2), r.text(i, 3), r.text(i, 4)});
    return trail;
}

// Always declines and touches neither the file nor the database; the caller gets the reason to
// show.
bool PostgresStore::backup(const std::string&, std::string& error) {
    error = "a PostgreSQL board is backed up with pg_dump (docs/board.md)";
    return false;
}
