#include "board/store/PostgresStore.h"

#include "board/store/BoardSchema.h"

#include <libpq-fe.h>

#include <cstdlib>
#include <stdexcept>

namespace {

// A query's parameters: text, or bytes sent as binary (bytea).
class Params {
public:
    Params& text(const std::string& v) {
        values.push_back(v);
        formats.push_back(0);
        return *this;
    }
    Params& number(std::int64_t v) { return text(std::to_string(v)); }
    Params& bytes(const Bytes& v) {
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
    Result(PGconn* db, const char* sql, const Params& p = Params()) {
        std::vector<const char*> values;
        std::vector<int> lengths;
        for (const std::string& v : p.values) {
            values.push_back(v.data());
            lengths.push_back(static_cast<int>(v.size()));
        }
        res = PQexecParams(db, sql, static_cast<int>(values.size()), nullptr, values.data(), lengths.data(),
                           p.formats.data(), 0);
        const ExecStatusType status = PQresultStatus(res);
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
            const std::string message = PQerrorMessage(db);
            PQclear(res);
            throw std::runtime_error("postgresql: " + message.substr(0, message.find('\n')));
        }
    }
    ~Result() { PQclear(res); }
    Result(const Result&) = delete;
    Result& operator=(const Result&) = delete;

    int rows() const { return PQntuples(res); }
    std::string text(int r, int c) const { return std::string(PQgetvalue(res, r, c), PQgetlength(res, r, c)); }
    std::int64_t integer(int r, int c) const { return std::strtoll(PQgetvalue(res, r, c), nullptr, 10); }
    bool boolean(int r, int c) const { return PQgetvalue(res, r, c)[0] == 't'; }
    Bytes bytes(int r, int c) const {
        std::size_t length = 0;
        unsigned char* raw = PQunescapeBytea(reinterpret_cast<const unsigned char*>(PQgetvalue(res, r, c)), &length);
        if (!raw) throw std::runtime_error("postgresql: out of memory");
        Bytes out(raw, raw + length);
        PQfreemem(raw);
        return out;
    }

private:
    PGresult* res = nullptr;
};

class Transaction {
public:
    explicit Transaction(PGconn* db) : db(db) { Result begin(db, "BEGIN"); }
    ~Transaction() {
        if (!done) PQclear(PQexec(db, "ROLLBACK"));
    }
    void commit() {
        Result end(db, "COMMIT");
        done = true;
    }

private:
    PGconn* db;
    bool done = false;
};

EntryRecord entryFrom(const Result& r, int row) {
    EntryRecord e;
    e.id = r.integer(row, 0);
    e.name = r.text(row, 1);
    e.mode = static_cast<int>(r.integer(row, 2));
    e.score = static_cast<std::uint32_t>(r.integer(row, 3));
    e.frames = static_cast<std::uint32_t>(r.integer(row, 4));
    e.submitted = r.integer(row, 5);
    return e;
}

// A PostgreSQL array literal of texts: every element quoted, quotes and backslashes escaped.
std::string textArray(const std::vector<std::string>& items) {
    std::string out = "{";
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i) out += ',';
        out += '"';
        for (char c : items[i]) {
            if (c == '"' || c == '\\') out += '\\';
            out += c;
        }
        out += '"';
    }
    return out + "}";
}

template <typename T> std::string numberArray(const std::vector<T>& items) {
    std::string out = "{";
    for (std::size_t i = 0; i < items.size(); ++i) out += (i ? "," : "") + std::to_string(items[i]);
    return out + "}";
}

constexpr const char* kEntryColumns = "r.id, p.name, r.mode, r.score, r.frames, r.submitted";
// Two range counts, each one walk along bests_order.
constexpr const char* kRankSql =
    "SELECT 1 + (SELECT COUNT(*) FROM bests WHERE mode = $1 AND score > $2) "
    "+ (SELECT COUNT(*) FROM bests WHERE mode = $1 AND score = $2 AND replay_id < $3)";
// Serialises the queue-limit check across every process on the database.
constexpr const char* kQueueLock = "SELECT pg_advisory_xact_lock(7460001)";

} // namespace

PostgresStore::Lease::Lease(PostgresStore& s) : store(s) {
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

PostgresStore::Lease::~Lease() {
    std::lock_guard<std::mutex> hold(store.poolLock);
    if (PQstatus(db) == CONNECTION_OK && PQtransactionStatus(db) == PQTRANS_IDLE) {
        store.idle.push_back(db);
    } else {
        PQfinish(db);
        --store.opened;
    }
    store.poolFree.notify_one();
}

PGconn* PostgresStore::connect(std::string& error) {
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

std::unique_ptr<PostgresStore> PostgresStore::open(const std::string& url, std::string& error) {
    std::unique_ptr<PostgresStore> store(new PostgresStore(url));
    PGconn* db = store->connect(error);
    if (!db) return nullptr;
    try {
        Result quiet(db, "SET client_min_messages = warning");
        // Two boards starting at once would race on CREATE TABLE IF NOT EXISTS.
        Transaction t(db);
        Result lock(db, "SELECT pg_advisory_xact_lock(7460002)");
        PGresult* made = PQexec(db, BoardSchema::kPostgres);
        const bool ok = PQresultStatus(made) == PGRES_COMMAND_OK;
        PQclear(made);
        if (!ok) throw std::runtime_error(std::string("postgresql: ") + PQerrorMessage(db));
        t.commit();
    } catch (const std::exception& e) {
        error = std::string("cannot prepare the tables: ") + e.what();
        PQfinish(db);
        return nullptr;
    }
    store->idle.push_back(db);
    store->opened = 1;
    return store;
}

PostgresStore::~PostgresStore() {
    for (PGconn* db : idle) PQfinish(db);
}

std::optional<PlayerRecord> PostgresStore::findPlayer(const std::string& name) {
    Lease c(*this);
    Result r(c.db, "SELECT id, name, key_hash, key_salt, first_used FROM players WHERE name = $1", Params().text(name));
    if (r.rows() == 0) return std::nullopt;
    PlayerRecord p;
    p.id = r.integer(0, 0);
    p.name = r.text(0, 1);
    p.keyHash = r.bytes(0, 2);
    p.keySalt = r.bytes(0, 3);
    p.firstUsed = r.integer(0, 4);
    return p;
}

bool PostgresStore::addPlayer(PlayerRecord& player) {
    Lease c(*this);
    Result r(c.db, "INSERT INTO players (name, key_hash, key_salt, first_used) VALUES ($1, $2, $3, $4) "
                   "ON CONFLICT (name) DO NOTHING RETURNING id",
             Params().text(player.name).bytes(player.keyHash).bytes(player.keySalt).number(player.firstUsed));
    if (r.rows() == 0) return false;
    player.id = r.integer(0, 0);
    return true;
}

std::int64_t PostgresStore::queuedJobs() {
    Lease c(*this);
    Result waiting(c.db, "SELECT COUNT(*) FROM replays WHERE status IN (0, 1)");
    return waiting.integer(0, 0);
}

std::int64_t PostgresStore::enqueue(std::int64_t playerId, int mode, const Bytes& replay, std::int64_t now,
                                    int queueLimit) {
    Lease c(*this);
    Transaction t(c.db);
    Result lock(c.db, kQueueLock);
    Result waiting(c.db, "SELECT COUNT(*) FROM replays WHERE status IN (0, 1)");
    if (waiting.integer(0, 0) >= queueLimit) return 0;
    Result r(c.db, "INSERT INTO replays (player_id, mode, bytes, submitted, status) VALUES ($1, $2, $3, $4, 0) RETURNING id",
             Params().number(playerId).number(mode).bytes(replay).number(now));
    const std::int64_t id = r.integer(0, 0);
    t.commit();
    return id;
}

std::optional<Job> PostgresStore::claimJob(std::int64_t now, std::int64_t leaseMs) {
    Lease c(*this);
    Result r(c.db, "UPDATE replays SET status = 1, lease_until = $2 WHERE id = ("
                   "SELECT id FROM replays WHERE status = 0 OR (status = 1 AND lease_until < $1) "
                   "ORDER BY id LIMIT 1 FOR UPDATE SKIP LOCKED) RETURNING id, bytes",
             Params().number(now).number(now + leaseMs));
    if (r.rows() == 0) return std::nullopt;
    Job job;
    job.id = r.integer(0, 0);
    job.bytes = r.bytes(0, 1);
    return job;
}

void PostgresStore::finishJob(std::int64_t id, const JobOutcome& outcome) {
    Lease c(*this);
    Transaction t(c.db);
    Result job(c.db, "UPDATE replays SET status = $1, score = $2, frames = $3, reason = $4, "
                     "bytes = CASE WHEN $1 = 2 THEN bytes ELSE NULL END "
                     "WHERE id = $5 AND status IN (0, 1) RETURNING mode, player_id",
               Params().number(outcome.accepted ? 2 : 3).number(outcome.score).number(outcome.frames)
                   .text(outcome.reason).number(id));
    // A job finished twice (a lease that ran out while the first verifier still worked) counts once.
    if (outcome.accepted && job.rows() == 1) {
        const std::int64_t mode = job.integer(0, 0);
        // Ties keep the earlier replay: only a higher score replaces a best.
        Result best(c.db, "INSERT INTO bests (mode, player_id, replay_id, score) VALUES ($1, $2, $3, $4) "
                          "ON CONFLICT (mode, player_id) DO UPDATE SET replay_id = EXCLUDED.replay_id, "
                          "score = EXCLUDED.score WHERE EXCLUDED.score > bests.score RETURNING (xmax = 0)",
                    Params().number(mode).number(job.integer(0, 1)).number(id).number(outcome.score));
        if (best.rows() == 1)
            Result bump(c.db, "UPDATE board_versions SET version = version + 1, total = total + $2 WHERE mode = $1",
                        Params().number(mode).number(best.boolean(0, 0) ? 1 : 0));
    }
    t.commit();
    noteChange();
}

JobState PostgresStore::jobState(std::int64_t id) {
    Lease c(*this);
    Result r(c.db, "SELECT status, mode, score, frames, reason, player_id FROM replays WHERE id = $1", Params().number(id));
    JobState state;
    if (r.rows() == 0) return state;
    state.status = static_cast<JobStatus>(r.integer(0, 0));
    state.mode = static_cast<int>(r.integer(0, 1));
    state.score = static_cast<std::uint32_t>(r.integer(0, 2));
    state.frames = static_cast<std::uint32_t>(r.integer(0, 3));
    state.reason = r.text(0, 4);
    state.playerId = r.integer(0, 5);
    return state;
}

std::int64_t PostgresStore::boardVersion(int mode) {
    Lease c(*this);
    Result r(c.db, "SELECT version FROM board_versions WHERE mode = $1", Params().number(mode));
    return r.rows() ? r.integer(0, 0) : 0;
}

BoardSlice PostgresStore::board(int mode, int offset, int limit) {
    Lease c(*this);
    BoardSlice slice;
    Result total(c.db, "SELECT total FROM board_versions WHERE mode = $1", Params().number(mode));
    slice.total = total.rows() ? total.integer(0, 0) : 0;
    Result r(c.db, (std::string("SELECT ") + kEntryColumns + " FROM bests b JOIN replays r ON r.id = b.replay_id "
                    "JOIN players p ON p.id = b.player_id WHERE b.mode = $1 "
                    "ORDER BY b.score DESC, b.replay_id ASC LIMIT $2 OFFSET $3").c_str(),
             Params().number(mode).number(limit).number(offset));
    for (int i = 0; i < r.rows(); ++i) slice.entries.push_back({offset + i + 1, entryFrom(r, i)});
    return slice;
}

std::vector<RankedEntry> PostgresStore::playerBests(const std::string& name) {
    Lease c(*this);
    Result r(c.db, (std::string("SELECT ") + kEntryColumns + " FROM bests b JOIN replays r ON r.id = b.replay_id "
                    "JOIN players p ON p.id = b.player_id WHERE p.name = $1 ORDER BY b.mode").c_str(),
             Params().text(name));
    std::vector<RankedEntry> bests;
    for (int i = 0; i < r.rows(); ++i) bests.push_back({0, entryFrom(r, i)});
    return bests;
}

std::vector<BoardKey> PostgresStore::boardOrder(int mode) {
    Lease c(*this);
    Result r(c.db, "SELECT score, replay_id FROM bests WHERE mode = $1 ORDER BY score DESC, replay_id ASC",
             Params().number(mode));
    std::vector<BoardKey> order;
    order.reserve(static_cast<std::size_t>(r.rows()));
    for (int i = 0; i < r.rows(); ++i) order.push_back({static_cast<std::uint32_t>(r.integer(i, 0)), r.integer(i, 1)});
    return order;
}

std::int64_t PostgresStore::rankOfBest(int mode, std::int64_t playerId) {
    Lease c(*this);
    Result best(c.db, "SELECT score, replay_id FROM bests WHERE mode = $1 AND player_id = $2",
                Params().number(mode).number(playerId));
    if (best.rows() == 0) return 0;
    Result rank(c.db, kRankSql, Params().number(mode).number(best.integer(0, 0)).number(best.integer(0, 1)));
    return rank.integer(0, 0);
}

std::optional<EntryRecord> PostgresStore::entry(std::int64_t id) {
    Lease c(*this);
    Result r(c.db, (std::string("SELECT ") + kEntryColumns + " FROM replays r JOIN players p ON p.id = r.player_id "
                    "WHERE r.id = $1 AND r.status = 2").c_str(), Params().number(id));
    if (r.rows() == 0) return std::nullopt;
    return entryFrom(r, 0);
}

std::optional<Bytes> PostgresStore::replayBytes(std::int64_t id) {
    Lease c(*this);
    Result r(c.db, "SELECT bytes FROM replays WHERE id = $1 AND status = 2", Params().number(id));
    if (r.rows() == 0) return std::nullopt;
    return r.bytes(0, 0);
}

void PostgresStore::insertVerified(const std::vector<EntryRecord>& entries) {
    std::vector<std::string> names;
    std::vector<int> modes;
    std::vector<std::int64_t> scores, frames, submitted;
    for (const EntryRecord& e : entries) {
        names.push_back(e.name);
        modes.push_back(e.mode);
        scores.push_back(e.score);
        frames.push_back(e.frames);
        submitted.push_back(e.submitted);
    }
    Lease c(*this);
    Transaction t(c.db);
    // One statement per batch: the rows travel as arrays, unnested on the server.
    Result fill(c.db,
                "WITH input AS (SELECT * FROM unnest($1::text[], $2::int[], $3::bigint[], $4::bigint[], $5::bigint[]) "
                "  WITH ORDINALITY AS t(name, mode, score, frames, submitted, n)), "
                "named AS (INSERT INTO players (name, key_hash, key_salt, first_used) "
                "  SELECT DISTINCT ON (name) name, '', '', submitted FROM input ORDER BY name "
                "  ON CONFLICT (name) DO UPDATE SET name = EXCLUDED.name RETURNING id, name), "
                "stored AS (INSERT INTO replays (player_id, mode, bytes, submitted, status, score, frames) "
                "  SELECT named.id, i.mode, '', i.submitted, 2, i.score, i.frames FROM input i "
                "  JOIN named ON named.name = i.name ORDER BY i.n RETURNING id, player_id, mode, score) "
                "INSERT INTO bests (mode, player_id, replay_id, score) "
                "  SELECT DISTINCT ON (mode, player_id) mode, player_id, id, score FROM stored "
                "  ORDER BY mode, player_id, score DESC, id "
                "ON CONFLICT (mode, player_id) DO UPDATE SET replay_id = EXCLUDED.replay_id, score = EXCLUDED.score "
                "  WHERE EXCLUDED.score > bests.score",
                Params().text(textArray(names)).text(numberArray(modes)).text(numberArray(scores))
                    .text(numberArray(frames)).text(numberArray(submitted)));
    Result count(c.db, "UPDATE board_versions SET version = version + 1, "
                       "total = (SELECT COUNT(*) FROM bests WHERE bests.mode = board_versions.mode)");
    t.commit();
    noteChange();
}

void PostgresStore::eraseEverything() {
    Lease c(*this);
    Result r(c.db, "TRUNCATE bests, replays, players RESTART IDENTITY");
    Result v(c.db, "UPDATE board_versions SET version = version + 1, total = 0");
    noteChange();
}
