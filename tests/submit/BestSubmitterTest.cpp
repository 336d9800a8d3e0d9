// New bests sent by themselves: kept first, sent off the game's thread, kept when the board
// cannot take them and sent at a later start, and never sent without a board.
#include "submit/BestSubmitter.h"
#include "replay/ReplayFile.h"
#include "replay/ReplayKeeper.h"
#include "settings/Settings.h"
#include "support/FakeBoard.h"
#include "support/KitFixture.h"
#include "support/ScriptedSession.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// Checks that a new best survives whatever the board answers. Bests are handed to a submitter,
// which keeps them as files in a pending folder and sends them on its own thread; the tests wait
// until it is idle, then compare the files left with what was sent. Destroying a submitter stands
// for closing the game, and making another on the same folder for a later start. Some tests
// replace the send step with a function, while others go through the real client to a fake board.
std::vector<std::uint8_t> goldenBytes() {
    std::ifstream in(fs::path(KAVORYN_SOURCE_DIR) / "tests" / "replays" / "waves.kvr", std::ios::binary);
    return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A folder that does not exist sets the error code, which ends the loop before it starts, so a
// pending folder never made counts as empty instead of throwing.
std::vector<fs::path> filesIn(const fs::path& folder) {
    std::vector<fs::path> files;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        files.push_back(it->path());
    return files;
}

class BestSubmitterTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id keeps test programs running side by side out of each other's folder. What
        // an earlier run with the same id left behind is removed first, as a leftover best would
        // be sent and counted.
        folder = fs::temp_directory_path() / ("kavoryn-bests-" + std::to_string(::getpid()));
        fs::remove_all(folder);
    }
    void TearDown() override { fs::remove_all(folder); }

    // A submitter whose board answers `status` (0: unreachable), counting what it was sent.
    std::unique_ptr<BestSubmitter> submitter(long status) {
        BestSubmitter::Setup setup;
        setup.board = "http://127.0.0.1:9";
        setup.name = "Ann";
        setup.pendingFolder = folder / "pending";
        setup.keyPath = folder / "board.key";
        // Called from the submitter's thread as well, hence the lock around the lists that the
        // test reads later.
        setup.say = [this](const std::string& line) {
            std::lock_guard<std::mutex> hold(lock);
            said.push_back(line);
        };
        // Takes the place of the network, so the board named above is never contacted. Each call
        // records its bytes and key before answering, so failed tries are counted too.
        setup.send = [this, status](const BoardRequest& request) {
            BoardAnswer answer;
            {
                std::lock_guard<std::mutex> hold(lock);
                sent.push_back(request.replay);
                keys.push_back(request.key);
            }
            answer.status = status;
            // 0 stands for no answer at all, 201 for acceptance, and every other status for a
            // refusal; what becomes of the file after a refusal is left to the submitter.
            answer.kind = status == 0     ? BoardAnswer::Kind::Unreachable
                          : status == 201 ? BoardAnswer::Kind::Accepted
                                          : BoardAnswer::Kind::Refused;
            answer.error = status == 0 ? "Connection refused" : "no";
            return answer;
        };
        return std::make_unique<BestSubmitter>(std::move(setup));
    }

    fs::path folder;
    std::mutex lock;
    std::vector<std::vector<std::uint8_t>> sent;
    std::vector<std::string> keys, said;
};

} // namespace

TEST_F(BestSubmitterTest, ABestTheBoardCannotTakeIsKeptAndSentAtALaterStart) {
    const auto best = goldenBytes();
    {
        // The inner block destroys this submitter before the lists are read and before the next
        // one opens the same folder.
        auto first = submitter(0);
        first->newBest(best);
        ASSERT_TRUE(first->waitIdle(10s));
    }
    ASSERT_EQ(sent.size(), 1u) << "tried once";
    ASSERT_EQ(filesIn(folder / "pending").size(), 1u) << "and kept";
    ASSERT_EQ(said.size(), 1u);
    EXPECT_NE(said[0].find("waits to be sent at a later start"), std::string::npos) << said[0];

    {
        auto later = submitter(201); // a later start: sends what was left before anything else happens
        ASSERT_TRUE(later->waitIdle(10s));
    }
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1], best) << "the very bytes of the best";
    // The second submitter was given the same key path, so equal keys show that the key outlives
    // the one that first used it.
    EXPECT_EQ(keys[0], keys[1]);
    EXPECT_TRUE(filesIn(folder / "pending").empty()) << "gone once accepted";
}

TEST_F(BestSubmitterTest, OnlyAnswersNoLaterTryCouldChangeDropAPendingBest) {
    struct Case {
        const char* name;
        long status;
        bool kept;
    };
    // 400, 413 and 422 judge the file itself, and the same bytes would get the same answer again,
    // so they are dropped. The other refusals depend on the name, the load or the state of the
    // board, which may differ next time.
    const Case cases[] = {
        {"accepted", 201, false},  {"damaged", 400, false},     {"name taken", 403, true},
        {"too large", 413, false}, {"differs", 422, false},     {"too fast", 429, true},
        {"queue full", 503, true}, {"server error", 500, true}, {"not a board (yet)", 404, true},
        {"unreachable", 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A best kept by one case would be picked up by the next submitter and spoil its count of
        // files.
        fs::remove_all(folder);
        auto s = submitter(c.status);
        s->newBest(goldenBytes());
        ASSERT_TRUE(s->waitIdle(10s));
        EXPECT_EQ(filesIn(folder / "pending").size(), c.kept ? 1u : 0u);
    }
}

// Through the real client: the board says when it refused the name rather than the game, and the
// game is then kept for a name the board takes; the next start sends it under the settings' name.
TEST_F(BestSubmitterTest, ABestRefusedForItsNameIsKeptForTheNextName) {
    struct Case {
        const char* name;
        FakeBoard::Reply reply;
        bool kept;
    };
    // The first and last rows have the same status, 400, and differ in "about": with "name" the
    // game is kept, without it the file is taken to be at fault and dropped. A 403 keeps the game
    // either way.
    const Case cases[] = {
        {"the name refused",
         {400, R"({"error":"the name holds a control or invisible character","about":"name"})", {}},
         true},
        {"the name held by another key",
         {403, R"({"error":"this name belongs to another player","about":"name"})", {}},
         true},
        {"403 from a board that does not say why",
         {403, R"({"error":"this name belongs to another player"})", {}},
         true},
        {"another key's first game still verified",
         {409, R"({"error":"verified","about":"name"})", {{"Retry-After", "30"}}},
         true},
        {"the file refused", {400, R"({"error":"the checksum is wrong"})", {}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(folder);
        FakeBoard board;
        board.answer(c.reply);
        BestSubmitter::Setup setup;
        setup.board = board.url();
        setup.name = "Ann";
        setup.pendingFolder = folder / "pending";
        setup.keyPath = folder / "board.key";
        setup.say = [](const std::string&) {};
        {
            // The setup is copied, not moved, because the later start uses it again with another
            // name.
            BestSubmitter s(setup);
            s.newBest(goldenBytes());
            ASSERT_TRUE(s.waitIdle(30s));
        }
        ASSERT_EQ(filesIn(folder / "pending").size(), c.kept ? 1u : 0u);
        if (!c.kept)
            continue;
        // From here on the board gives its default reply, which must be an acceptance for the
        // pending folder to end up empty.
        board.answer({});
        setup.name = "Bea"; // the player chose another name
        {
            BestSubmitter later(setup);
            ASSERT_TRUE(later.waitIdle(30s));
        }
        const auto received = board.received();
        ASSERT_EQ(received.size(), 2u);
        EXPECT_EQ(received[1].name, "Bea");
        // The name travels beside the replay and not inside it, so the same bytes can go out under
        // a new name.
        EXPECT_EQ(received[1].body, received[0].body);
        EXPECT_TRUE(filesIn(folder / "pending").empty());
    }
}

TEST_F(BestSubmitterTest, ClosingTheGameMidSendLosesNothing) {
    std::atomic<bool> sending{false};
    BestSubmitter::Setup setup;
    setup.board = "http://127.0.0.1:9";
    setup.name = "Ann";
    setup.pendingFolder = folder / "pending";
    setup.keyPath = folder / "board.key";
    setup.say = [](const std::string&) {};
    // Hangs until the submitter raises its stop flag. Closing must therefore raise the flag before
    // it waits for the thread, or this test would never end.
    setup.send = [&sending](const BoardRequest& request) {
        sending = true;
        while (!request.stop->load())
            std::this_thread::sleep_for(1ms); // a board that never answers
        return BoardAnswer{};
    };
    {
        BestSubmitter s(std::move(setup));
        s.newBest(goldenBytes());
        // Waits until the first send is really under way; otherwise the second best might be
        // handed over, and the game closed, before anything hung.
        while (!sending)
            std::this_thread::sleep_for(1ms);
        s.newBest(goldenBytes()); // handed over while a send hangs: returns at once
    }                             // the game closes
    // The two bests are byte for byte the same and still make two files, so one must not overwrite
    // the other.
    EXPECT_EQ(filesIn(folder / "pending").size(), 2u) << "both bests kept for a later start";
}

TEST_F(BestSubmitterTest, NothingIsSentUnlessTheSettingsAskWithABoardAndAName) {
    const char* saved = std::getenv("XDG_DATA_HOME");
    // Copied at once, because the setenv below may invalidate the text that getenv pointed to.
    // Afterwards the pointer only tells whether the variable was set.
    const std::string keep = saved ? saved : "";
    // Sends the per-user data folder into the test's own, so that a submitter made from settings
    // does not touch the real one.
    setenv("XDG_DATA_HOME", (folder / "data").c_str(), 1);
    struct Case {
        const char* name;
        std::string text;
        bool made;
        const char* note;
    };
    const std::string board = nobodyListening();
    const std::string withBoard = "board = " + board + "\n";
    const Case cases[] = {
        {"no settings", "", false, ""},
        {"a board and a name, but not asked", withBoard + "name = Ann\n", false, ""},
        {"asked, with no board", "name = Ann\nsubmit_bests = yes\n", false, "needs both board and name"},
        {"asked, with a board but no name", withBoard + "submit_bests = yes\n", false, "needs both"},
        {"asked, with a bad board", "board = ftp://x\nname = Ann\nsubmit_bests = yes\n", false, "needs both"},
        {"asked, with both", withBoard + "name = Ann\nsubmit_bests = yes\n", true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Settings settings;
        settings.parse(c.text);
        std::string note;
        const auto made = BestSubmitter::fromSettings(settings, note);
        EXPECT_EQ(made != nullptr, c.made);
        // Not having asked is no mistake and leaves the note empty; having asked without a usable
        // board and name must be explained.
        if (*c.note) {
            EXPECT_NE(note.find(c.note), std::string::npos) << note;
        } else {
            EXPECT_EQ(note, "");
        }
    }
    // A variable that was not set before is removed again, since an empty one is not the same as
    // none.
    if (saved)
        setenv("XDG_DATA_HOME", keep.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
}

// The real path: a scripted game over in Waves beats the (missing) best, the keeper writes it, and
// the submitter sends it through libcurl to a board on loopback.
class BestSubmitterGameTest : public KitFixture {};

TEST_F(BestSubmitterGameTest, AGameOverThatBeatsTheBestReachesTheBoard) {
    const fs::path work = enterDataFolder();
    FakeBoard board;
    BestSubmitter::Setup setup;
    setup.board = board.url();
    setup.name = "Ann";
    setup.pendingFolder = work / "pending";
    setup.keyPath = work / "board.key";
    setup.say = [](const std::string&) {};
    BestSubmitter submitter(std::move(setup));
    scripted::GamePlan plan;
    plan.mode = Mode::Waves; // one life: the scripted player dies within the plan
    plan.playFrames = 600;
    int bests = 0;
    const scripted::SessionResult live =
        scripted::recordSession({plan}, 1, false, [&](const ReplayFile& best) {
            ++bests;
            submitter.newBest(best.encode());
        });
    ASSERT_TRUE(live.gameOver);
    ASSERT_EQ(bests, 1);
    // The best is sent on another thread, so what the board received is complete only once the
    // submitter is idle.
    ASSERT_TRUE(submitter.waitIdle(30s));
    const auto received = board.received();
    ASSERT_EQ(received.size(), 1u);
    std::ifstream in(ReplayKeeper::bestName(Mode::Waves), std::ios::binary);
    const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The keeper's file and the body received must be the same bytes, so the best on disk and the
    // one on the board cannot differ. Reading in binary mode keeps the comparison exact.
    EXPECT_EQ(received[0].body, file);
    EXPECT_EQ(received[0].name, "Ann");
    EXPECT_TRUE(filesIn(work / "pending").empty());
}
