// The operator's commands on the database of a running board: what they change is what the
// board serves within a second, every change is audited, and listings show player text escaped.
#include "BoardFixture.h"
#include "board/identity/NameKey.h"

#include "board/admin/AdminCommand.h"
#include "board/identity/KeyHash.h"
#include "board/identity/KeyPrint.h"

#include <sqlite3.h>
#ifdef KAVORYN_BOARD_POSTGRES
#include <libpq-fe.h>
#endif

#include <chrono>
#include <cstdio>

using boardtest::BoardFixture;
using boardtest::fromStart;
using boardtest::key;

namespace {

// Runs the operator's commands beside a live board on one database and checks their effect in the
// exit status and printed text, the board's HTTP answers and the store's own records. `admin`
// opens a separate store for each call, so a change reaches the board through the database alone.
// `runSql` goes beneath the store to set up an older board's state. Settings in `config` have to
// be made before startBoard. Status 0 means done, 1 a command refused for what it names, 2 a
// command not properly formed, and -1 comes from `admin` itself when the database will not open.
struct Ran {
    int status;
    std::string out, err;
};

// The command through the same entry as the program's, on a store of its own, as another
// process on the same database would be.
Ran admin(const std::string& db, const std::vector<std::string>& words) {
    std::string error;
    std::unique_ptr<BoardStore> store = openBoardStore(db, error);
    if (!store)
        return {-1, "", error};
    char *outText = nullptr, *errText = nullptr;
    std::size_t outSize = 0, errSize = 0;
    std::FILE* out = open_memstream(&outText, &outSize);
    std::FILE* err = open_memstream(&errText, &errSize);
    const int status = AdminCommand::runOn(*store, words, out, err);
    // open_memstream sets the text pointers and sizes when a stream is flushed or closed, so both
    // streams are closed before the text is read. The buffers are then the caller's: the strings
    // in `ran` copy them before they are freed.
    std::fclose(out);
    std::fclose(err);
    Ran ran{status, outText, errText};
    std::free(outText);
    std::free(errText);
    return ran;
}

// One statement through the database's own client, to make a board look as an older one did.
// The error, empty when it ran.
std::string runSql(const std::string& db, const char* sql) {
#ifdef KAVORYN_BOARD_POSTGRES
    // A database named by a URL is PostgreSQL; a name without `://` falls through to SQLite as a
    // file path.
    if (db.find("://") != std::string::npos) {
        PGconn* c = PQconnectdb(db.c_str());
        PGresult* r = PQexec(c, sql);
        // PGRES_COMMAND_OK is the status of a statement that returns no rows, so this helper suits
        // changes and not queries. The message belongs to the connection and is copied before
        // PQfinish.
        const std::string error = PQresultStatus(r) == PGRES_COMMAND_OK ? "" : PQerrorMessage(c);
        PQclear(r);
        PQfinish(c);
        return error;
    }
#endif
    sqlite3* c = nullptr;
    sqlite3_open(db.c_str(), &c);
    char* message = nullptr;
    // The message is SQLite's own allocation and stays null on success; it is copied into the
    // string before sqlite3_free releases it.
    const std::string error = sqlite3_exec(c, sql, nullptr, nullptr, &message) == SQLITE_OK ? "" : message;
    sqlite3_free(message);
    sqlite3_close(c);
    return error;
}

} // namespace

TEST_F(BoardFixture, ARemovedEntryLeavesEveryPageWithinASecondAndARestoredOneComesBack) {
    startBoard();
    // Three games but two players: the board ranks a player's best, giving Ann 300, Bob 250 and a
    // total of 2. Ann's 200 lies hidden until the 300 is removed, and then the order is Bob 250,
    // Ann 200.
    store->insertVerified({{0, "Ann", 2, 300, 10, 1}, {0, "Ann", 2, 200, 10, 2}, {0, "Bob", 2, 250, 10, 3}});
    const std::int64_t cheated = store->board(2, 0, 10).entries.at(0).entry.id;
    auto top = [&] { return json(client->Get("/api/v1/boards/waves")); };
    ASSERT_EQ(top()["entries"][0]["name"], "Ann");

    ASSERT_EQ(admin(config.db, {"remove", std::to_string(cheated), "edited inputs"}).status, 0);
    const auto removed = std::chrono::steady_clock::now();
    // Polls for up to two seconds, longer than the second allowed, so a late board fails the check
    // below instead of hanging the test.
    while (top()["entries"][0]["name"] != "Bob" &&
           std::chrono::steady_clock::now() - removed < std::chrono::seconds(2))
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_LT(std::chrono::steady_clock::now() - removed, std::chrono::seconds(1))
        << "the board kept the removed entry";
    nlohmann::json page = top();
    EXPECT_EQ(page["total"], 2) << "Ann's other game keeps her on the board";
    ASSERT_EQ(page["entries"].size(), 2u);
    EXPECT_EQ(page["entries"][1]["score"], 200) << "her next best should take the removed one's place";
    EXPECT_EQ(client->Get("/api/v1/entries/" + std::to_string(cheated))->status, 404);
    EXPECT_EQ(client->Get("/api/v1/replays/" + std::to_string(cheated))->status, 404);
    EXPECT_EQ(json(client->Get("/api/v1/players/Ann"))["bests"]["waves"]["rank"], 2);

    struct Refused {
        std::vector<std::string> words;
        int status;
    };
    // The first three are well formed but name an entry already removed, an unknown one and a
    // number with a letter in it, and give 1. The others lack a reason, have an empty one or use
    // an unknown command, and give 2.
    for (const Refused& r :
         {Refused{{"remove", std::to_string(cheated), "again"}, 1}, Refused{{"restore", "999", "x"}, 1},
          Refused{{"remove", "12a", "x"}, 1}, Refused{{"remove", std::to_string(cheated)}, 2},
          Refused{{"remove", std::to_string(cheated), ""}, 2}, Refused{{"erase", "1", "x"}, 2}}) {
        SCOPED_TRACE(r.words[0] + " with " + std::to_string(r.words.size()) + " words");
        const Ran ran = admin(config.db, r.words);
        EXPECT_EQ(ran.status, r.status) << ran.err;
        EXPECT_FALSE(ran.err.empty());
    }

    ASSERT_EQ(admin(config.db, {"restore", std::to_string(cheated), "the inputs were genuine"}).status, 0);
    const auto restored = std::chrono::steady_clock::now();
    while (top()["entries"][0]["name"] != "Ann" &&
           std::chrono::steady_clock::now() - restored < std::chrono::seconds(2))
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(top()["entries"][0]["score"], 300);
    EXPECT_EQ(top()["total"], 2);

    const std::vector<AuditRecord> trail = store->auditTrail(10);
    // The trail comes newest first, and the six refused commands above left nothing in it.
    ASSERT_EQ(trail.size(), 2u) << "only the two changes that happened are audited";
    EXPECT_EQ(trail[0].action, "restore");
    EXPECT_EQ(trail[1].action, "remove");
    EXPECT_EQ(trail[1].target, std::to_string(cheated));
    EXPECT_EQ(trail[1].reason, "edited inputs");
}

TEST_F(BoardFixture, ABannedNameIsRefusedUntilItIsUnbanned) {
    startBoard();
    // The spaces around the name are dropped before it is banned, as the second ban of plain
    // `Mallory` and the refused submission show.
    ASSERT_EQ(admin(config.db, {"ban", "  Mallory ", "flooding the queue"}).status, 0);
    EXPECT_EQ(admin(config.db, {"ban", "Mallory", "twice"}).status, 1);
    const httplib::Result banned = submit(fromStart(0), "Mallory", key('m'));
    ASSERT_TRUE(banned);
    EXPECT_EQ(banned->status, 403);
    EXPECT_EQ(json(banned)["error"], "this name is banned: flooding the queue");
    // The ban has to be checked before the name is claimed; otherwise the refused submission would
    // leave Mallory owned by this key.
    EXPECT_FALSE(store->findPlayer(NameKey::of("Mallory").key)) << "a banned name was given to its first key";
    EXPECT_NE(admin(config.db, {"player", "Mallory"}).out.find("banned: flooding the queue"),
              std::string::npos);

    ASSERT_EQ(admin(config.db, {"unban", "Mallory", "appealed"}).status, 0);
    EXPECT_EQ(admin(config.db, {"unban", "Mallory", "twice"}).status, 1);
    const httplib::Result welcome = submit(fromStart(0), "Mallory", key('m'));
    ASSERT_TRUE(welcome);
    EXPECT_EQ(welcome->status, 201) << welcome->body;
    EXPECT_EQ(store->auditTrail(10).size(), 2u);
}

// A key is banned through the name it owns and then refused under every name, new ones included,
// on the running board; another key is untouched, and the key itself is never printed.
TEST_F(BoardFixture, ABannedKeyIsRefusedUnderAnyNameUntilItIsUnbanned) {
    startBoard();
    const std::string mallory = key('m'), other = key('o');
    // ban-key takes a name and not a key, so the key must first own one through an accepted game.
    ASSERT_EQ(submit(fromStart(0), "Mallory", mallory)->status, 201);
    const std::string print = KeyPrint::of(mallory);
    const Ran banned = admin(config.db, {"ban-key", "Mallory", "aimbot"});
    ASSERT_EQ(banned.status, 0) << banned.err;
    EXPECT_NE(banned.out.find(print), std::string::npos) << "the confirmation should name the fingerprint";
    EXPECT_EQ(admin(config.db, {"ban-key", "Mallory", "twice"}).status, 1);

    struct Sent {
        const char* name;
        std::string key;
        int status;
    };
    for (const Sent& s :
         {Sent{"Mallory", mallory, 403}, Sent{"Mallory Again", mallory, 403}, Sent{"Olivia", other, 201}}) {
        SCOPED_TRACE(s.name);
        const httplib::Result r = submit(fromStart(0), s.name, s.key);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, s.status) << r->body;
        if (s.status == 403) {
            EXPECT_EQ(json(r)["error"], "this player's key is banned: aimbot");
        }
    }
    EXPECT_FALSE(store->findPlayer(NameKey::of("Mallory Again").key)) << "a banned key was given a new name";
    const Ran shown = admin(config.db, {"player", "Mallory"});
    EXPECT_NE(shown.out.find("key " + print + ", banned: aimbot"), std::string::npos) << shown.out;

    ASSERT_EQ(admin(config.db, {"unban-key", "Mallory", "appealed"}).status, 0);
    EXPECT_EQ(admin(config.db, {"unban-key", "Mallory", "twice"}).status, 1);
    // Olivia's game was accepted above, so this is refused for a key that has no ban, not for an
    // unknown player.
    EXPECT_EQ(admin(config.db, {"unban-key", "Olivia", "never banned"}).status, 1);
    const httplib::Result welcome = submit(fromStart(0), "Mallory Again", mallory);
    ASSERT_TRUE(welcome);
    EXPECT_EQ(welcome->status, 201) << welcome->body;

    const std::vector<AuditRecord> trail = store->auditTrail(10);
    ASSERT_EQ(trail.size(), 2u);
    EXPECT_EQ(trail[0].action, "unban-key");
    EXPECT_EQ(trail[1].action, "ban-key");
    EXPECT_EQ(trail[1].target, "Mallory key " + print);
    const Ran audit = admin(config.db, {"audit"});
    EXPECT_NE(audit.out.find("ban-key Mallory key " + print + ": aimbot"), std::string::npos) << audit.out;
    for (const Ran& listing : {banned, shown, audit})
        EXPECT_EQ(listing.out.find(mallory), std::string::npos) << "a key was printed";
}

// A player of a board from before fingerprints has none until their next submission proves the
// key; until then the key cannot be banned and the operator is told why.
TEST_F(BoardFixture, AnOlderPlayersKeyIsBannableFromTheirNextSubmission) {
    // The older board is made before this one starts: no verifier may take the stand-in job.
    std::string error;
    store = openBoardStore(config.db, error);
    ASSERT_TRUE(store) << error;
    store->eraseEverything();
    const std::string oldKey = key('q');
    PlayerRecord old;
    old.name = "Veteran";
    old.nameKey = NameKey::of(old.name).key;
    ASSERT_TRUE(KeyHash::newSalt(old.keySalt));
    // Hashed with the board's own cost settings, so that the running board can match `oldKey`
    // against it further down.
    old.keyHash = KeyHash(config.keyHashMemoryKiB, config.keyHashPasses).hash(oldKey, old.keySalt);
    old.firstUsed = 1;
    // The player as an older board holds it: the name owned, no game waiting.
    ASSERT_GT(store->enqueueClaim(old, 0, Bytes{1}, old.firstUsed, config.queueLimit), 0);
    // enqueueClaim is used to create the player, but it also queues a one-byte game. That game is
    // deleted and the ownership set by hand, so the name is held without a game being verified.
    ASSERT_EQ(runSql(config.db, "DELETE FROM replays; UPDATE players SET owned = 1"), "");
    // The board as it was before fingerprints, then started again: the column comes back empty.
    ASSERT_EQ(runSql(config.db, "ALTER TABLE players DROP COLUMN key_print"), "");
    // The rows prepared above must survive this start, since the checks that follow look Veteran
    // up.
    startBoard(false);
    const Ran early = admin(config.db, {"ban-key", "Veteran", "aimbot"});
    EXPECT_EQ(early.status, 1);
    EXPECT_NE(early.err.find("not known yet"), std::string::npos) << early.err;
    EXPECT_NE(admin(config.db, {"player", "Veteran"}).out.find("key not known yet"), std::string::npos);
    EXPECT_TRUE(store->auditTrail(10).empty()) << "a refused ban was audited";

    // Another key under the name proves nothing and must not become its fingerprint.
    ASSERT_EQ(submit(fromStart(0), "Veteran", key('x'))->status, 403);
    EXPECT_TRUE(store->findPlayer(NameKey::of("Veteran").key)->keyPrint.empty());
    // The right key is accepted, and with this submission its fingerprint is stored. The ban
    // refused at first then succeeds, and reaches the key under a name it has not used.
    ASSERT_EQ(submit(fromStart(0), "Veteran", oldKey)->status, 201);
    EXPECT_EQ(store->findPlayer(NameKey::of("Veteran").key)->keyPrint, KeyPrint::of(oldKey));
    ASSERT_EQ(admin(config.db, {"ban-key", "Veteran", "aimbot"}).status, 0);
    EXPECT_EQ(submit(fromStart(1), "Newcomer", oldKey)->status, 403);
}

TEST_F(BoardFixture, ListingsShowTheQueueTheRefusalsAndTheAuditWithTextEscaped) {
    config.verifyWorkers = 1;
    startBoard();
    std::string forged = fromStart(1);
    boardtest::putU32(forged, forged.size() - 12, 0xDEAD);
    boardtest::reseal(forged);
    const httplib::Result refused = submit(forged, "Forger", key('f'));
    ASSERT_TRUE(refused);
    ASSERT_EQ(refused->status, 422);
    const Ran refusals = admin(config.db, {"refusals"});
    EXPECT_EQ(refusals.status, 0);
    EXPECT_NE(refusals.out.find("deadline 'Forger': " + json(refused)["error"].get<std::string>()),
              std::string::npos)
        << refusals.out;

    // The refusal let the name go: a new claim on it queues a job that nothing verifies now.
    EXPECT_FALSE(store->findPlayer(NameKey::of("Forger").key)) << "a refused game kept its name";
    // stop lets the serving thread finish, join waits for it, and then the server can be destroyed
    // with no thread still using it. The store stays open, and the job queued next remains at
    // attempts 0.
    server->stop();
    serving.join();
    server.reset();
    PlayerRecord forger;
    forger.name = "Forger";
    forger.nameKey = NameKey::of("Forger").key;
    forger.keyHash = forger.keySalt = Bytes{1};
    // 1797000000000 is milliseconds since 1970: 1797000000 seconds is 2026-12-11 14:40:00 UTC, the
    // time the listing has to print. Board 2 is shown there as waves.
    ASSERT_GT(store->enqueueClaim(forger, 2, Bytes{1, 2}, 1797000000000, 64), 0);
    const Ran queue = admin(config.db, {"queue"});
    EXPECT_NE(queue.out.find("1 waiting\n"), std::string::npos) << queue.out;
    EXPECT_NE(queue.out.find("queued waves attempts 0 submitted 2026-12-11 14:40:00 'Forger'"),
              std::string::npos)
        << queue.out;

    // The audit names the ban by the name's key, `forger`, where the queue shows the name as
    // typed. The escape byte in the reason must come out as the four characters \x1b, which a
    // terminal prints and does not obey.
    ASSERT_EQ(admin(config.db, {"ban", "Forger", "\x1b[2Jclears your screen"}).status, 0);
    const Ran audit = admin(config.db, {"audit"});
    EXPECT_NE(audit.out.find("ban forger: \\x1b[2Jclears your screen"), std::string::npos) << audit.out;
    EXPECT_EQ(audit.out.find('\x1b'), std::string::npos) << "a control byte reached the terminal";
}

TEST_F(BoardFixture, ABackupIsAWholeBoardTakenWhileItServes) {
    if (config.db.find("://") != std::string::npos)
        GTEST_SKIP() << "PostgreSQL boards are backed up with pg_dump";
    startBoard();
    store->insertVerified({{0, "Ann", 0, 300, 10, 1}, {0, "Bob", 0, 250, 10, 2}});
    const std::string copy = (folder / "copy.sqlite").string();
    std::string error;
    ASSERT_TRUE(store->backup(copy, error)) << error;
    // The second backup to the same path must fail and leave the first intact, as the copy is
    // opened after it.
    EXPECT_FALSE(store->backup(copy, error)) << "a backup overwrote an existing file";
    std::unique_ptr<BoardStore> restored = openBoardStore(copy, error);
    ASSERT_TRUE(restored) << error;
    const BoardSlice slice = restored->board(0, 0, 10);
    EXPECT_EQ(slice.total, 2);
    ASSERT_EQ(slice.entries.size(), 2u);
    EXPECT_EQ(slice.entries[0].entry.name, "Ann");
}
