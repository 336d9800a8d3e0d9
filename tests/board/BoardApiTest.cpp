// The board's HTTP interface on a loopback port: verified scores and ranks, every refusal with
// its status, and the read routes. Runs against SQLite, or PostgreSQL when the suite's script
// points KAVORYN_BOARD_TEST_DB at a throw-away cluster.
#include "BoardFixture.h"

#include "board/identity/NameKey.h"
#include "replay/ReplayVerifier.h"

#include <fstream>
#include <set>
#include <thread>

using boardtest::BoardFixture;
using boardtest::fromStart;
using boardtest::golden;
using boardtest::key;

namespace {
// Copies the file's text byte for byte, zero bytes included, because ReplayVerifier takes a vector
// of bytes while the fixture reads and sends replays as strings.
std::vector<std::uint8_t> bytesOf(const std::string& s) {
    return {s.begin(), s.end()};
}
} // namespace

// Each recording is judged twice, once here in the test's own process and once through HTTP, and
// the two answers must agree. Ann sends one game per mode under one key and is first each time,
// since every mode has its own board and eraseEverything() left them empty.
TEST_F(BoardFixture, ReplaysFromTheProgramsStartComeBackWithTheScoreVerificationComputes) {
    startBoard();
    const char* modes[] = {"evolved", "deadline", "waves"};
    // The index is also the mode's number inside a replay, so the order of modes[] must match it:
    // 0 evolved, 1 deadline, 2 waves.
    for (int mode = 0; mode < 3; ++mode) {
        SCOPED_TRACE(modes[mode]);
        const std::string& file = fromStart(mode);
        const Verdict expected = ReplayVerifier(KAVORYN_DATA_DIR).verifyBytes(bytesOf(file));
        // Checked before the upload: a recording that does not verify here would leave no score to
        // compare with the board's.
        ASSERT_TRUE(expected.matches()) << expected.reason;
        auto r = submit(file, "Ann", key('a'));
        ASSERT_TRUE(r);
        ASSERT_EQ(r->status, 201) << r->body;
        const auto j = json(r);
        EXPECT_EQ(j["mode"], modes[mode]);
        EXPECT_EQ(j["score"], expected.result.score);
        EXPECT_EQ(j["frames"], expected.result.frames);
        EXPECT_EQ(j["rank"], 1);
        EXPECT_GT(expected.result.score, 0u) << "a game that scores nothing cannot show the order";
    }
    // The golden evolved game also starts from the program's start: --verify's own line.
    auto r = submit(golden("evolved"), "Bob", key('b'));
    // Bob's file is stored under tests/replays and not recorded on the spot, so its score can be
    // written down as a number, 4550.
    ASSERT_EQ(r->status, 201) << r->body;
    EXPECT_EQ(json(r)["score"], 4550);
}

// Five submissions from three players to one board. Ann enters with a low score, Cid and Bee tie
// at 4550, Ann then reaches 4550 as well, and last she sends her low game again. The board must
// end as Cid, Bee, Ann, one entry for each.
TEST_F(BoardFixture, BoardsRankBestFirstOneEntryPerPlayerTiesToTheEarlier) {
    startBoard();
    // Mode 0 is evolved, the same mode as the golden file, so both games compete on one board.
    const std::string& low = fromStart(0);
    const std::string high = golden("evolved");
    // The low score is computed and not written down, because the game is recorded afresh by each
    // test program and its score follows the game's rules.
    const std::uint32_t lowScore = ReplayVerifier(KAVORYN_DATA_DIR).verifyBytes(bytesOf(low)).result.score;
    ASSERT_LT(lowScore, 4550u) << "the fixture needs two different scores";
    ASSERT_EQ(submit(low, "Ann", key('a'))->status, 201);
    auto cid = submit(high, "Cid", key('c'));
    ASSERT_EQ(cid->status, 201);
    // Ann is already on the board with less, so 4550 goes straight above her.
    EXPECT_EQ(json(cid)["rank"], 1);
    auto bee = submit(high, "Bee", key('b')); // the same score, later: below Cid
    EXPECT_EQ(json(bee)["rank"], 2);
    auto annAgain = submit(high, "Ann", key('a')); // Ann's better game replaces her first
    // Her tie is dated by the game that scored 4550 and not by her first submission. Had the board
    // kept her old time, she would stand above Cid.
    EXPECT_EQ(json(annAgain)["rank"], 3);
    // A worse game is still a valid one, so it is answered 201 like the others. The page read
    // below shows that Ann's 4550 stayed.
    ASSERT_EQ(submit(low, "Ann", key('a'))->status, 201); // a worse one changes nothing

    auto page = client->Get("/api/v1/boards/evolved");
    ASSERT_EQ(page->status, 200);
    const auto b = json(page);
    // The total counts players on the board and not submissions: three, after five accepted games.
    EXPECT_EQ(b["total"], 3);
    const std::vector<std::string> order = {"Cid", "Bee", "Ann"};
    ASSERT_EQ(b["entries"].size(), order.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        SCOPED_TRACE(order[i]);
        EXPECT_EQ(b["entries"][i]["name"], order[i]);
        // Equal scores still get ranks of their own, so the three entries at 4550 are 1, 2 and 3,
        // not a shared 1.
        EXPECT_EQ(b["entries"][i]["rank"], static_cast<int>(i + 1));
        EXPECT_EQ(b["entries"][i]["score"], 4550);
    }
    // The offset counts from zero and the rank from one, over the whole board and not the page:
    // offset=1 skips Cid and gives Bee, still with rank 2.
    auto second = json(client->Get("/api/v1/boards/evolved?offset=1&limit=1"));
    ASSERT_EQ(second["entries"].size(), 1u);
    EXPECT_EQ(second["entries"][0]["name"], "Bee");
    EXPECT_EQ(second["entries"][0]["rank"], 2);

    auto ann = json(client->Get("/api/v1/players/Ann"));
    EXPECT_EQ(ann["bests"]["evolved"]["rank"], 3);
    EXPECT_EQ(ann["bests"]["evolved"]["score"], 4550);
    // A mode the player has no game in is left out of bests, so a reader must test for it before
    // using it.
    EXPECT_FALSE(ann["bests"].contains("waves"));
}

// Follows one accepted game by the id in its answer: the entry route must repeat what verification
// found, and the download must return the very bytes sent.
TEST_F(BoardFixture, EntriesAndDownloadsGiveBackWhatWasVerified) {
    startBoard();
    const std::string file = golden("evolved");
    auto r = submit(file, "Ann", key('a'));
    ASSERT_EQ(r->status, 201);
    // The answer gives the id as a JSON number; it is turned into text once, for the two paths and
    // the file name below.
    const std::string id = std::to_string(json(r)["id"].get<long long>());
    auto entry = json(client->Get("/api/v1/entries/" + id));
    EXPECT_EQ(entry["name"], "Ann");
    EXPECT_EQ(entry["mode"], "evolved");
    EXPECT_EQ(entry["score"], 4550);
    EXPECT_EQ(entry["frames"], 602);
    auto download = client->Get("/api/v1/replays/" + id);
    ASSERT_EQ(download->status, 200);
    // The whole file is compared, so a store that cut it at a zero byte or wrote it anew would
    // fail here.
    EXPECT_EQ(download->body, file);
    EXPECT_EQ(download->get_header_value("Content-Disposition"),
              "attachment; filename=\"kavoryn-" + id + ".kvr\"");
}

// The statuses separate three kinds of refusal: 400 for a file that cannot be read as a replay,
// 422 for a readable one whose game is not accepted, 413 for a body over the size limit. Edits
// meant for 422 are resealed, because a wrong checksum would end them early with 400.
TEST_F(BoardFixture, ForgedOrUnfitReplaysAreRefused) {
    startBoard();
    const std::string base = golden("evolved");
    // The last 20 bytes hold the result. The score is their first four, which putU32 overwrites,
    // and the checksum their last four, which reseal rewrites.
    const std::size_t resultAt = base.size() - 20; // score, frames, hash, checksum
    struct Case {
        const char* what;
        // Builds the body only when its case runs. The lambdas hold base by reference and edit a
        // copy, so no edit leaks into the next case.
        std::function<std::string()> make;
        int status;
        const char* reasonHas;
    };
    const Case cases[] = {
        {"the recorded score raised, checksum recomputed",
         [&] {
             std::string f = base;
             // The inputs still play out to 4550, so replaying them contradicts the 999999 written
             // here.
             boardtest::putU32(f, resultAt, 999999);
             boardtest::reseal(f);
             return f;
         },
         422, "score"},
        {"an input changed, checksum recomputed",
         [&] {
             // The header's numbers at 20 and 24 are lengths: the input stream starts after the 28
             // header bytes and the block whose length is at 20, and half the length at 24 leads
             // to its middle. One bit is flipped there, while the recorded result stays as it was.
             std::string f = base;
             auto u32 = [&f](std::size_t at) {
                 std::uint32_t v = 0;
                 // Reads four bytes, lowest first, by starting at the highest: 10 02 00 00 in hex
                 // becomes 0x210, which is 528. The cast to uint8_t matters where char is signed,
                 // since a byte such as 0xF0 would otherwise set all the bits above it.
                 for (int i = 3; i >= 0; --i)
                     v = v << 8 | std::uint8_t(f[at + i]);
                 return v;
             };
             // Half way into the input stream: the ship's flying and firing, long after the menus.
             f[28 + u32(20) + u32(24) / 2] ^= 0x01;
             boardtest::reseal(f);
             return f;
         },
         422, "differs"},
        {"an Evolved game labelled Deadline, checksum recomputed",
         [&] {
             std::string f = base;
             // Byte 6 of the header names the mode, 1 for Deadline. The inputs and the result are
             // left as Evolved ones, so only the label is false.
             f[6] = 1;
             boardtest::reseal(f);
             return f;
         },
         422, "the header says deadline"},
        {"an Evolved game labelled Waves, checksum recomputed",
         [&] {
             std::string f = base;
             f[6] = 2;
             boardtest::reseal(f);
             return f;
         },
         422, "the header says waves"},
        {"a session not from the program's start", [&] { return golden("deadline"); }, 422,
         "program's start"},
        {"over two hours of frames",
         [&] {
             // Two hours at 60 frames a second are 432000 frames, so 432001 is one too many. The
             // first frame moves to 432001 - 601 = 431400, which keeps the distance between the
             // two at 601 and leaves the length as the reason for refusal.
             std::string f = base;
             boardtest::putU32(f, 12, 2u * 60 * 60 * 60 + 1);       // session frames
             boardtest::putU32(f, 16, 2u * 60 * 60 * 60 + 1 - 601); // first frame, so F still holds
             boardtest::reseal(f);
             return f;
         },
         422, "two hours"},
        {"damaged: the checksum is wrong",
         [&] {
             std::string f = base;
             // Not resealed, unlike the cases above: the old checksum no longer fits and the file
             // is refused as damaged.
             f[30] ^= 1;
             return f;
         },
         400, "checksum"},
        {"damaged: cut short", [&] { return base.substr(0, base.size() / 2); }, 400, ""},
        {"empty", [] { return std::string(); }, 400, ""},
        {"over 1 MiB", [] { return std::string((1u << 20) + 1, 'K'); }, 413, ""},
    };
    // Ten cases take the letters c to l, giving the names Pc to Pl. Separate names also keep a
    // refusal from being about who owns the name.
    char fill = 'c';
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto r = submit(c.make(), std::string("P") + fill, key(fill)); // a key each: no rate limit in play
        ++fill;
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, c.status) << r->body;
        const auto j = json(r);
        // Must come before the lookup below, because indexing a const json object with a key it
        // lacks is undefined.
        ASSERT_TRUE(j.contains("error")) << r->body;
        EXPECT_NE(j["error"].get<std::string>().find(c.reasonHas), std::string::npos) << j["error"];
    }
    // All three boards are read, since a relabelled game could have landed on the board its label
    // names.
    for (const char* board : {"evolved", "deadline", "waves"})
        EXPECT_EQ(json(client->Get(std::string("/api/v1/boards/") + board))["total"], 0)
            << board << ": nothing refused reaches a board";
}

// The first accepted game ties the name to its key. Another key is then refused with 403 even for
// a valid replay, while the owner may go on submitting.
TEST_F(BoardFixture, ANameBelongsToTheFirstKeyThatUsedIt) {
    startBoard();
    ASSERT_EQ(submit(golden("evolved"), "  Ann ", key('a'))->status, 201); // trimmed to "Ann"
    auto other = submit(golden("evolved"), "Ann", key('z'));
    EXPECT_EQ(other->status, 403) << other->body;
    EXPECT_EQ(submit(golden("evolved"), "Ann", key('a'))->status, 201);
}

// Ownership comes from an accepted game and not from asking first. Key f fails twice as Champion,
// key c then gets the name with a real game, and from there f is refused even with a valid replay.
TEST_F(BoardFixture, ARefusedSubmissionDoesNotOwnItsName) {
    startBoard();
    std::string forged = golden("evolved");
    boardtest::putU32(forged, forged.size() - 20, 999999); // the recorded score raised
    boardtest::reseal(forged);
    auto refused = submit(forged, "Champion", key('f'));
    ASSERT_EQ(refused->status, 422);
    // An answer's "about" field tells the game that the name is the trouble. It must be absent
    // here, or a player would be asked to change a name that is free.
    EXPECT_FALSE(json(refused).contains("about")) << "the game was refused, not its name";
    ASSERT_EQ(submit(forged, "Champion", key('f'))->status, 422) << "refused again: still nobody's";
    // Only the case of the first letter differs, so this is the same name to the board and the
    // test below finds a single player.
    auto real = submit(golden("evolved"), "champion", key('c'));
    ASSERT_EQ(real->status, 201) << "the name was free: " << real->body;
    auto forger = submit(golden("evolved"), "Champion", key('f'));
    EXPECT_EQ(forger->status, 403) << "the accepted game's key owns it now: " << forger->body;
    auto page = json(client->Get("/api/v1/boards/evolved"));
    ASSERT_EQ(page["total"], 1);
    EXPECT_EQ(page["entries"][0]["name"], "champion") << "shown as its owner first wrote it";
}

// Between free and owned lies a claim: the name is held by the key whose first game is still
// queued. Another key gets 409 and may try again later, where an owned name gives 403.
TEST_F(BoardFixture, AGameWaitingForItsVerdictHoldsTheNameButDoesNotOwnIt) {
    config.verifyWorkers = 0; // nothing verifies: the first game waits for good
    // Ann's two games fill both places, so Bob's is the one that finds the queue full. The 409 in
    // between takes no place.
    config.queueLimit = 2;
    config.verifyWaitMs = 200;
    startBoard();
    ASSERT_EQ(submit(golden("evolved"), "Ann", key('a'))->status, 503) << "queued, not verified";
    auto other = submit(golden("evolved"), "ann", key('b'));
    EXPECT_EQ(other->status, 409) << "the name is not the other key's to take yet: " << other->body;
    EXPECT_EQ(json(other)["about"], "name");
    EXPECT_FALSE(other->get_header_value("Retry-After").empty());
    EXPECT_EQ(submit(golden("evolved"), "Ann", key('a'))->status, 503) << "the same key queues again";
    auto full = submit(golden("evolved"), "Bob", key('b'));
    ASSERT_EQ(full->status, 503);
    EXPECT_NE(json(full)["error"].get<std::string>().find("queue is full"), std::string::npos) << full->body;
    // Asks the store itself, because the player route answers 404 both for a name nobody has sent
    // and for one that is only claimed.
    EXPECT_FALSE(store->findPlayer(NameKey::of("Bob").key))
        << "a game the queue could not take claims nothing";
    const std::optional<PlayerRecord> ann = store->findPlayer(NameKey::of("Ann").key);
    ASSERT_TRUE(ann);
    EXPECT_FALSE(ann->owned);
    EXPECT_EQ(client->Get("/api/v1/players/Ann")->status, 404) << "a claim is no player yet";
}

// Each pair of first submissions under a new name sent at once, from its own connection.
TEST_F(BoardFixture, FirstSubmissionsRacingForANameMakeOnePlayer) {
    // Looking a name up and then adding it are two steps, and two requests may both find it free.
    // Whatever their order, the board must end with one player per name.
    startBoard();
    struct Case {
        const char* what;
        const char* name;
        char firstKey, secondKey;
    };
    const Case cases[] = {{"the same key twice", "Duo", 'd', 'd'}, {"two keys", "Rival", 'r', 's'}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each thread writes its own element and the test reads them after both joins, so they
        // need no lock.
        int statuses[2] = {0, 0};
        auto send = [&](int i, char k) {
            // The fixture's client is one connection shared by the whole test; a client per thread
            // lets the two requests overlap.
            httplib::Client own("127.0.0.1", server->port());
            own.set_read_timeout(120, 0);
            httplib::Headers headers = {{"Kavoryn-Name", c.name}, {"Kavoryn-Key", key(k)}};
            auto r = own.Post("/api/v1/replays", headers, golden("evolved"), "application/octet-stream");
            // A request that got no answer counts as -1, which is neither accepted nor one of the
            // permitted refusals, so a lost connection fails the test.
            statuses[i] = r ? r->status : -1;
        };
        // The lambda refers to c and statuses of this turn of the loop, so both threads must be
        // joined before it ends.
        std::thread first(send, 0, c.firstKey), second(send, 1, c.secondKey);
        first.join();
        second.join();
        const int accepted = (statuses[0] == 201) + (statuses[1] == 201);
        if (c.firstKey == c.secondKey) {
            EXPECT_EQ(accepted, 2) << statuses[0] << " " << statuses[1];
        } else {
            // Which key wins is left to chance. The loser sees 409 while the winner's game waits
            // for its verdict and 403 once it is accepted, so both are right.
            EXPECT_EQ(accepted, 1) << statuses[0] << " " << statuses[1];
            for (int status : statuses)
                if (status != 201)
                    EXPECT_TRUE(status == 403 || status == 409) << status;
        }
    }
    EXPECT_EQ(json(client->Get("/api/v1/boards/evolved"))["total"], 2) << "one player per name";
}

// Names are compared by a key that ignores case, look-alike letters and the way an accent is
// encoded. Another key is refused under every variant, and the owner's key is accepted under the
// same ones.
TEST_F(BoardFixture, TheConfusableNamesAreOnePlayer) {
    startBoard();
    ASSERT_EQ(submit(golden("evolved"), "Genuine", key('g'))->status, 201);
    ASSERT_EQ(submit(golden("evolved"), "Zoe\xCC\x88", key('z'))->status, 201); // decomposed
    struct Case {
        const char* what;
        std::string name;
        char key;
        int status;
    };
    // The refusals come first, so the owner's games after them also show that a refused attempt
    // took nothing away.
    const Case cases[] = {
        {"another case, another key", "genuine", 'h', 403},
        {"a Cyrillic e, another key", "G\xD0\xB5nuine", 'h', 403},
        {"composed, another key", "Zo\xC3\xAB", 'y', 403},
        {"another case, the owner's key", "GENUINE", 'g', 201},
        {"a Cyrillic e, the owner's key", "G\xD0\xB5nuine", 'g', 201},
        {"composed, the owner's key", "Zo\xC3\xAB", 'z', 201},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto r = submit(golden("evolved"), c.name, key(c.key));
        EXPECT_EQ(r->status, c.status) << r->body;
        if (c.status == 403)
            EXPECT_EQ(json(r)["about"], "name") << "so the game keeps the best for another name";
    }
    auto page = json(client->Get("/api/v1/boards/evolved"));
    ASSERT_EQ(page["total"], 2) << page.dump();
    // The test is about which names are shown and not their order, so a set is enough; the total
    // above already rules out duplicates.
    std::set<std::string> shown;
    for (const auto& e : page["entries"])
        shown.insert(e["name"].get<std::string>());
    // The owner later sent GENUINE too, yet the board keeps the first spelling. Zoe was sent as e
    // plus a combining mark and comes back as one letter.
    EXPECT_EQ(shown, (std::set<std::string>{"Genuine", "Zo\xC3\xAB"})) << "stored composed, as first written";
    for (const char* lookalike : {"genuine", "G\xD0\xB5nuine", "Genuine"}) {
        SCOPED_TRACE(lookalike);
        // A name in a path must be escaped: the Cyrillic letter's two bytes travel as %D0%B5.
        auto player =
            client->Get(std::string("/api/v1/players/") + httplib::detail::encode_query_param(lookalike));
        ASSERT_EQ(player->status, 200) << player->body;
        EXPECT_EQ(json(player)["name"], "Genuine");
    }
}

// The replay sent is a good one, so each 400 can only come from the name or the key.
TEST_F(BoardFixture, BadHeadersAreRefusedBeforeAnyWork) {
    startBoard();
    struct Case {
        const char* what;
        std::string name, key;
    };
    // Each case breaks one rule and keeps the others. The key with a space has 41 characters, a
    // length between the two refused ones, and the last name ends in the first byte of a two-byte
    // letter.
    const Case cases[] = {
        {"a key of 31 characters", "Ann", std::string(31, 'k')},
        {"a key of 129 characters", "Ann", std::string(129, 'k')},
        {"a key with a space", "Ann", std::string(20, 'k') + " " + std::string(20, 'k')},
        {"an empty name", "   ", key('k')},
        {"a name of 25 characters", std::string(25, 'n'), key('k')},
        {"a name with a zero-width space",
         "A\xE2\x80\x8B"
         "nn",
         key('k')},
        {"a name that is not UTF-8", "A\xC3", key('k')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto r = submit(golden("evolved"), c.name, c.key);
        EXPECT_EQ(r->status, 400) << r->body;
    }
    // submit() always sends both headers, so the request with neither is made directly.
    httplib::Headers none;
    EXPECT_EQ(client->Post("/api/v1/replays", none, golden("evolved"), "application/octet-stream")->status,
              400);
}

TEST_F(BoardFixture, APlayerSendingTooFastIsToldWhenToComeBack) {
    // Set before startBoard(), which hands the config to the server. With a burst of one, Ann's
    // first game uses up her allowance and the next is refused at once.
    config.keyBurst = 1;
    startBoard();
    ASSERT_EQ(submit(golden("evolved"), "Ann", key('a'))->status, 201);
    auto fast = submit(golden("evolved"), "Ann", key('a'));
    EXPECT_EQ(fast->status, 429) << fast->body;
    // Retry-After must be a whole number of seconds, at least 1: a zero would invite the client
    // straight back.
    EXPECT_GE(std::stoi(fast->get_header_value("Retry-After")), 1);
    EXPECT_EQ(submit(golden("evolved"), "Bob", key('b'))->status, 201) << "another key is not slowed";
}

// Three different keys from one address, so the limit per key cannot be what stops the third. Its
// replay is valid, and it is still refused after two bad ones have spent the burst.
TEST_F(BoardFixture, AnAddressSendingTooFastIsToldWhenToComeBack) {
    config.addressBurst = 2;
    startBoard();
    EXPECT_EQ(submit("", "Ann", key('a'))->status, 400); // refusals count too: floods cost the board
    EXPECT_EQ(submit("", "Bob", key('b'))->status, 400);
    auto fast = submit(golden("evolved"), "Cid", key('c'));
    EXPECT_EQ(fast->status, 429) << fast->body;
    EXPECT_FALSE(fast->get_header_value("Retry-After").empty());
}

// Both requests end in 503 for different reasons: Ann's game is queued but has no verdict after
// 300 ms, and Bob's is not taken at all. Only the error text tells them apart.
TEST_F(BoardFixture, AFullQueueAnswers503WithRetryAfter) {
    config.verifyWorkers = 0; // nothing verifies, so the one queued job keeps the queue full
    config.queueLimit = 1;
    config.verifyWaitMs = 300;
    startBoard();
    auto waiting = submit(golden("evolved"), "Ann", key('a'));
    EXPECT_EQ(waiting->status, 503) << "queued but not verified within the wait";
    auto full = submit(golden("evolved"), "Bob", key('b'));
    ASSERT_EQ(full->status, 503);
    EXPECT_NE(json(full)["error"].get<std::string>().find("queue is full"), std::string::npos) << full->body;
    EXPECT_FALSE(full->get_header_value("Retry-After").empty());
}

// The board is empty here, which is still a good answer for a board's page: 200 with no entries.
// An id that is no number gives 404 like an unknown one, while a limit or offset out of range
// gives 400.
TEST_F(BoardFixture, ReadRoutesRefuseWhatTheyCannotAnswer) {
    startBoard();
    struct Case {
        const char* path;
        int status;
    };
    // The watch page is 404 because this test sets no webRoot; the browser build's test below sets
    // one and gets 200. The last two paths try to climb out of the served folders, one of them
    // with escaped slashes.
    const Case cases[] = {
        {"/api/v1/boards/evolved", 200},
        {"/api/v1/boards/chess", 404},
        {"/api/v1/boards/waves?limit=101", 400},
        {"/api/v1/boards/waves?limit=0", 400},
        {"/api/v1/boards/waves?offset=-1", 400},
        {"/api/v1/players/Nobody", 404},
        {"/api/v1/entries/12345", 404},
        {"/api/v1/entries/abc", 404},
        {"/api/v1/replays/0", 404},
        {"/healthz", 200},
        {"/watch/1", 404},
        {"/board/../../etc/passwd", 404},
        {"/art/..%2F..%2FCMakeLists.txt", 404},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        auto r = client->Get(c.path);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, c.status) << r->body;
        // json() throws on a body that does not parse, so an HTML or plain text error page would
        // fail here.
        EXPECT_NO_THROW(json(r)) << "every API answer is JSON: " << r->body;
    }
}

// The browser build's pages and files come cross-origin isolated, so a page may take the threaded
// module; the board's own page keeps its content policy instead. No answer may be framed.
TEST_F(BoardFixture, BrowserBuildIsServedCrossOriginIsolated) {
    // Lies in the fixture's temporary folder, which TearDown() removes.
    const std::filesystem::path web = folder / "web";
    std::filesystem::create_directories(web);
    // The stream is a temporary, closed at the end of the statement, so each file is complete on
    // disk before the board starts.
    for (const char* name : {"play.html", "watch.html", "kavoryn-mt.js"})
        std::ofstream(web / name) << name;
    config.webRoot = web.string();
    startBoard();
    struct Case {
        const char* path;
        bool isolated;
        const char* policy; // what the content policy must hold
    };
    // Entry 7 does not exist, yet its watch page is served: the page itself does not depend on the
    // entry.
    const Case cases[] = {{"/play", true, "script-src 'self' 'wasm-unsafe-eval'"},
                          {"/watch/7", true, "script-src 'self' 'wasm-unsafe-eval'"},
                          {"/web/kavoryn-mt.js", true, "frame-ancestors 'none'"},
                          {"/", false, "default-src 'self'"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        auto r = client->Get(c.path);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, 200);
        // Browsers give a page shared memory, which threads in WebAssembly need, only when this
        // header and the next are both present with these values.
        EXPECT_EQ(r->get_header_value("Cross-Origin-Opener-Policy"), c.isolated ? "same-origin" : "");
        EXPECT_EQ(r->get_header_value("Cross-Origin-Embedder-Policy"), c.isolated ? "require-corp" : "");
        const std::string policy = r->get_header_value("Content-Security-Policy");
        EXPECT_NE(policy.find(c.policy), std::string::npos) << policy;
        EXPECT_NE(policy.find("frame-ancestors 'none'"), std::string::npos) << policy;
        EXPECT_EQ(r->get_header_value("X-Content-Type-Options"), "nosniff");

        // Asked again with the tag it holds: 304 with no body and no length of its own (a cache
        // would take one for the body's), and the same rules as the body it stands for.
        const std::string tag = r->get_header_value("ETag");
        // Without a tag the second request would not be conditional and the 304 below would prove
        // nothing.
        ASSERT_FALSE(tag.empty());
        auto again = client->Get(c.path, {{"If-None-Match", tag}});
        ASSERT_TRUE(again);
        EXPECT_EQ(again->status, 304);
        EXPECT_TRUE(again->body.empty());
        EXPECT_FALSE(again->has_header("Content-Length"));
        EXPECT_EQ(again->get_header_value("Cross-Origin-Embedder-Policy"), c.isolated ? "require-corp" : "");
        // A cache may renew its stored headers from a 304, so a policy missing or different here
        // could change the rules of the page it already holds.
        EXPECT_EQ(again->get_header_value("Content-Security-Policy"), policy);
    }
}
