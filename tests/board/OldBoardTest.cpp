// A board made by the version before names had keys, opened by this one: its tables as that
// version made them, holding two players whose names are now one. Runs on SQLite and on
// PostgreSQL, as the other API tests do.
#include "BoardFixture.h"

#include "board/identity/KeyHash.h"

#include <sqlite3.h>
#ifdef KAVORYN_BOARD_POSTGRES
#include <libpq-fe.h>
#endif

using boardtest::BoardFixture;
using boardtest::golden;
using boardtest::key;

namespace {

bool isPostgres(const std::string& db) {
    return db.rfind("postgres", 0) == 0;
}

// Runs SQL on the database straight, as the older board's own statements did.
void runSql(const std::string& db, const std::string& sql) {
    // A failed ASSERT or FAIL in here returns from this function only; the calling test carries on
    // with its next statement.
    if (isPostgres(db)) {
#ifdef KAVORYN_BOARD_POSTGRES
        PGconn* c = PQconnectdb(db.c_str());
        ASSERT_EQ(PQstatus(c), CONNECTION_OK) << PQerrorMessage(c);
        // The SET silences notices such as those for dropping a table that is not there. PQexec
        // runs all the statements in the string and returns the last one's result, which is rows
        // rather than a plain command when it is a SELECT; that is why both statuses are accepted.
        PGresult* r = PQexec(c, ("SET client_min_messages = warning; " + sql).c_str());
        EXPECT_TRUE(PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK)
            << PQerrorMessage(c);
        PQclear(r);
        PQfinish(c);
#else
        FAIL() << "built without PostgreSQL";
#endif
        return;
    }
    sqlite3* c = nullptr;
    ASSERT_EQ(sqlite3_open(db.c_str(), &c), SQLITE_OK);
    // Stays null when the statements succeed; sqlite3_free accepts null, so it can be called
    // either way.
    char* message = nullptr;
    EXPECT_EQ(sqlite3_exec(c, sql.c_str(), nullptr, nullptr, &message), SQLITE_OK)
        << (message ? message : "");
    sqlite3_free(message);
    sqlite3_close(c);
}

// The players table of the older board: a name was unique as written.
std::string oldTables(bool postgres) {
    // BIGSERIAL makes PostgreSQL create a sequence for the ids, players_id_seq for this table,
    // which the test later has to move forward. SQLite needs exactly INTEGER PRIMARY KEY for ids
    // that it assigns itself.
    const char* id = postgres ? "BIGSERIAL PRIMARY KEY" : "INTEGER PRIMARY KEY";
    const char* ref = postgres ? "BIGINT" : "INTEGER";
    const char* blob = postgres ? "BYTEA" : "BLOB";
    return std::string("CREATE TABLE players (id ") + id + ", name TEXT NOT NULL UNIQUE, key_hash " + blob +
           " NOT NULL, key_salt " + blob +
           " NOT NULL, first_used BIGINT NOT NULL);"
           "CREATE TABLE replays (id " +
           id + ", player_id " + ref +
           " NOT NULL REFERENCES players(id), "
           "mode INTEGER NOT NULL, bytes " +
           blob +
           ", submitted BIGINT NOT NULL, status INTEGER NOT NULL, "
           "score BIGINT NOT NULL DEFAULT 0, frames BIGINT NOT NULL DEFAULT 0, reason TEXT NOT NULL DEFAULT "
           "'', "
           "lease_until BIGINT NOT NULL DEFAULT 0);"
           "CREATE TABLE bests (mode INTEGER NOT NULL, player_id " +
           ref +
           " NOT NULL REFERENCES players(id), "
           "replay_id " +
           ref +
           " NOT NULL REFERENCES replays(id), score BIGINT NOT NULL, PRIMARY KEY (mode, player_id));"
           "CREATE TABLE board_versions (mode INTEGER PRIMARY KEY, version BIGINT NOT NULL, total BIGINT NOT "
           "NULL);";
}

// Spells bytes as a literal of the database in use: the byte 0x1f is x'1f' for SQLite and
// '\x1f'::bytea for PostgreSQL.
std::string hex(const Bytes& bytes, bool postgres) {
    static const char* digits = "0123456789abcdef";
    std::string out = postgres ? "'\\x" : "x'";
    for (std::uint8_t b : bytes)
        out += {digits[b >> 4], digits[b & 15]};
    return out + (postgres ? "'::bytea" : "'");
}

} // namespace

TEST_F(BoardFixture, ABoardMadeBeforeNameKeysKeepsItsEntriesAndTheFirstNameItsKey) {
    const bool postgres = isPostgres(config.db);
    // Tables that refer to others are dropped before the ones they refer to. SQLite's DROP TABLE
    // takes a single name, hence the four statements.
    runSql(config.db, postgres ? "DROP TABLE IF EXISTS bests, replays, players, board_versions"
                               : "DROP TABLE IF EXISTS bests; DROP TABLE IF EXISTS replays; "
                                 "DROP TABLE IF EXISTS players; DROP TABLE IF EXISTS board_versions;");
    // Uses the costs from the board's own configuration: a hash made with others would not match
    // when the owners submit with their keys below.
    const KeyHash hashes(config.keyHashMemoryKiB, config.keyHashPasses);
    Bytes salt;
    ASSERT_TRUE(KeyHash::newSalt(salt));
    // Builds one row of VALUES; the owner's letter picks the key whose hash is stored. Every row
    // has the same first_used, 1000, so only the ids show who came first.
    auto player = [&](int id, const char* name, char owner) {
        return "(" + std::to_string(id) + ", '" + name + "', " +
               hex(hashes.hash(key(owner), salt), postgres) + ", " + hex(salt, postgres) + ", 1000)";
    };
    // "Genuine" came first; "genuine" and "GENUINE" were other players then, with better games;
    // "Zoë" was stored decomposed.
    const std::string players = player(1, "Genuine", 'g') + ", " + player(2, "genuine", 'h') + ", " +
                                player(3, "Ann", 'a') + ", " + player(4, "GENUINE", 'i') + ", " +
                                player(5, "Zoe\xCC\x88", 'z');
    // Each player gets one finished replay and one best on board 0, with scores 500, 700, 300, 900
    // and 100 in id order. The board's stored total is 5 to agree with them.
    runSql(config.db,
           oldTables(postgres) + "INSERT INTO players (id, name, key_hash, key_salt, first_used) VALUES " +
               players +
               ";"
               "INSERT INTO replays (id, player_id, mode, bytes, submitted, status, score, frames) VALUES "
               "(1, 1, 0, NULL, 2000, 2, 500, 60), (2, 2, 0, NULL, 2001, 2, 700, 60), "
               "(3, 3, 0, NULL, 2002, 2, 300, 60), (4, 4, 0, NULL, 2003, 2, 900, 60), "
               "(5, 5, 0, NULL, 2004, 2, 100, 60);"
               "INSERT INTO bests VALUES (0, 1, 1, 500), (0, 2, 2, 700), (0, 3, 3, 300), "
               "(0, 4, 4, 900), (0, 5, 5, 100);"
               "INSERT INTO board_versions VALUES (0, 5, 5), (1, 0, 0), (2, 0, 0);");
    // Rows inserted with explicit ids do not advance a PostgreSQL sequence. Without this the next
    // player would be given id 1, which is taken, and Bob's submission below would fail.
    if (postgres)
        runSql(config.db, "SELECT setval('players_id_seq', 5); SELECT setval('replays_id_seq', 5);");

    // The rows just written must survive this start, since the page read next has to show all
    // five.
    startBoard(false);
    auto page = json(client->Get("/api/v1/boards/evolved"));
    ASSERT_EQ(page["total"], 5) << page.dump();
    // By score: 900, 700, 500, 300, 100. The last name went in as an "e" followed by the combining
    // mark CC 88 and comes back as the single letter C3 AB.
    const char* order[] = {"GENUINE", "genuine", "Genuine", "Ann", "Zo\xC3\xAB"};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(page["entries"][i]["name"], order[i]) << "every entry kept, its name composed";
    // The three spellings are one name now, and it belongs to id 1. The best must be that player's
    // own 500, not the 900 or 700 of the others.
    auto found = client->Get("/api/v1/players/genuine");
    ASSERT_EQ(found->status, 200);
    EXPECT_EQ(json(found)["name"], "Genuine") << "the name is the first player's";
    EXPECT_EQ(json(found)["bests"]["evolved"]["score"], 500);

    EXPECT_EQ(submit(golden("evolved"), "GENUINE", key('g'))->status, 201)
        << "the first owner's key still holds";
    // Player 2 keeps the entry on the board, but the name, in whatever case it is written, now
    // answers to the key of player 1.
    EXPECT_EQ(submit(golden("evolved"), "genuine", key('h'))->status, 403)
        << "the later player's no longer does";
    EXPECT_EQ(submit(golden("evolved"), "Ann", key('a'))->status, 201);
    EXPECT_EQ(submit(golden("evolved"), "Bob", key('b'))->status, 201) << "new players after the old ids";

    // A second start finds the keys there and changes nothing.
    server->stop();
    serving.join();
    server.reset();
    startBoard(false);
    // The five old entries and Bob's. The submissions as GENUINE and Ann went to players already
    // on the board and added no entry.
    EXPECT_EQ(json(client->Get("/api/v1/boards/evolved"))["total"], 6);
    EXPECT_EQ(json(client->Get("/api/v1/players/ANN"))["name"], "Ann");
    // The address spells the name decomposed, and it still finds the player whose name is stored
    // composed.
    EXPECT_EQ(json(client->Get("/api/v1/players/Zoe%CC%88"))["name"], "Zo\xC3\xAB");
}
