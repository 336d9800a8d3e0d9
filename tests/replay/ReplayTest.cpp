// Whole recorded sessions: played by a scripted player through the real menus with the recorder
// and keeper running as in the game, then verified and played back.
#include "program/ReplayCommands.h"
#include "render/DeferredBlits.h"
#include "render/Draw.h"
#include "replay/FinalScoreBanner.h"
#include "replay/PlaybackFolder.h"
#include "replay/ReplayBytes.h"
#include "replay/ReplayFile.h"
#include "replay/ReplayKeeper.h"
#include "replay/ReplayPlayer.h"
#include "support/KitFixture.h"
#include "support/ScriptedSession.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

using namespace scripted;

namespace {

ReplayFile loadOrFail(const std::string& path) {
    ReplayFile file;
    std::string error;
    EXPECT_TRUE(ReplayFile::load(path, file, error)) << path << ": " << error;
    return file;
}

} // namespace

class ReplayTest : public KitFixture {
  protected:
    void SetUp() override {
        KitFixture::SetUp();
        enterDataFolder();
    }
};

TEST_F(ReplayTest, EveryModesGameVerifiesWithTheScoreItWasPlayedTo) {
    for (Mode mode : kModes) {
        SCOPED_TRACE(modeName(mode));
        GamePlan plan;
        plan.mode = mode;
        plan.playFrames = 200; // enemies from about play frame 80
        const SessionResult live = recordSession({plan}, 1, false);
        ASSERT_EQ(live.gamesEnded, 1);
        const ReplayFile replay = loadOrFail("lastGame.kvr");
        EXPECT_EQ(replay.mode, mode);
        EXPECT_EQ(replay.result.score, live.score);
        const VerifyOutcome outcome = verifyReplayFile("lastGame.kvr");
        EXPECT_EQ(outcome.exitCode, 0) << outcome.message;
        char expected[96];
        std::snprintf(expected, sizeof expected, "score %u frames %u hash %016llx", replay.result.score,
                      replay.result.frames, static_cast<unsigned long long>(replay.result.hash));
        EXPECT_EQ(outcome.line, expected);
    }
}

// The second game of a session: everything before it (a whole first game) is run unseen, and
// from its first frame each picture is the one the player saw, the pause menu's included.
TEST_F(ReplayTest, PlaybackShowsTheFramesThePlayerSaw) {
    GamePlan first, second;
    first.mode = Mode::Evolved;
    first.playFrames = 100;
    second.mode = Mode::Deadline;
    second.playFrames = 200;
    second.pauseAt = 150; // paused and continued: still the same game
    second.startAt = first.endAt() + 5;
    const SessionResult live = recordSession({first, second}, 2, true);
    ASSERT_EQ(live.gamesEnded, 2);
    const ReplayFile replay = loadOrFail("lastGame.kvr");
    ASSERT_EQ(replay.mode, Mode::Deadline);
    ASSERT_GT(replay.firstFrame, std::uint32_t(first.endAt()));
    EXPECT_EQ(replay.result.frames, std::uint32_t(second.playFrames + 2)) << "from the start to the Escape";
    const int pausedFrame = second.startAt + 101 + second.pauseAt + 10; // the pause menu stands still
    ASSERT_EQ(live.frameHashes[pausedFrame - 1], live.frameHashes[pausedFrame]) << "the script did not pause";

    HeadlessKit screen;
    ReplayPlayer player(screen, replay);
    player.presenting = true;
    player.beforeFrame = [](std::uint32_t, bool seen) { Draw::pixelWrites = seen; };
    std::vector<std::uint64_t> played;
    std::vector<std::string> playedTexts;
    installKit(&player);
    runGame([&](const World&) {
        played.push_back(quickHash(screen.screen.data(), screen.screen.size()));
        playedTexts.push_back(textsOf(screen.texts));
    });
    installKit(nullptr);
    Draw::pixelWrites = true;

    ASSERT_EQ(played.size(), std::size_t(replay.sessionFrames));
    EXPECT_TRUE(player.finished()) << player.divergence();
    int differing = 0;
    for (std::uint32_t f = replay.firstFrame; f <= replay.sessionFrames; ++f)
        if ((played[f - 1] != live.frameHashes[f - 1] || playedTexts[f - 1] != live.frameTexts[f - 1]) &&
            differing++ == 0)
            ADD_FAILURE() << "first differing frame " << f << ", texts:\n"
                          << playedTexts[f - 1] << "recorded:\n"
                          << live.frameTexts[f - 1];
    EXPECT_EQ(differing, 0);
    EXPECT_EQ(screen.updates, int(replay.result.frames)); // only the game's frames were presented
}

TEST_F(ReplayTest, LeavingByThePauseMenuKeepsTheGameAsLeft) {
    GamePlan plan;
    plan.mode = Mode::Waves;
    plan.playFrames = 200;
    recordSession({plan}, 1, false);
    const ReplayFile replay = loadOrFail("lastGame.kvr");
    // From the frame Space started it to the frame Escape was seen, both counted.
    EXPECT_EQ(replay.firstFrame, std::uint32_t(plan.startAt + 100));
    EXPECT_EQ(replay.result.frames, std::uint32_t(plan.playFrames + 2));
    EXPECT_FALSE(std::filesystem::exists(ReplayKeeper::bestName(Mode::Waves))) << "a game left is no best";
}

// The game stores its score when the player's death ends it, before that frame's cull scores
// the last explosions: the replay holds the score the table got.
TEST_F(ReplayTest, AGameOverRecordsTheScoreTheScoreFileGot) {
    GamePlan plan;
    plan.mode = Mode::Waves; // one life: the scripted player dies within the plan
    plan.playFrames = 600;
    const SessionResult live = recordSession({plan}, 1, false);
    ASSERT_TRUE(live.gameOver);
    std::ifstream table("wavesScore.txt");
    std::uint32_t stored = 0;
    ASSERT_TRUE(table >> stored);
    const ReplayFile last = loadOrFail("lastGame.kvr"),
                     best = loadOrFail(ReplayKeeper::bestName(Mode::Waves));
    EXPECT_EQ(last.result.score, stored);
    EXPECT_EQ(best.encode(), last.encode());
    const VerifyOutcome outcome = verifyReplayFile(ReplayKeeper::bestName(Mode::Waves));
    EXPECT_EQ(outcome.exitCode, 0) << outcome.message;
    EXPECT_EQ(outcome.line.rfind("score " + std::to_string(stored) + " ", 0), 0u) << outcome.line;
    // The replayed game over stored its score in a throw-away folder, not in the player's table.
    std::ifstream again("wavesScore.txt");
    std::string line;
    int lines = 0;
    while (std::getline(again, line))
        ++lines;
    EXPECT_EQ(lines, 1);
}

// Verification draws one frame where the reference draws all of them; the pictures must agree.
TEST_F(ReplayTest, DrawingOnlyTheLastFrameGivesTheSameResult) {
    GamePlan plan;
    plan.mode = Mode::Evolved;
    plan.playFrames = 240;
    recordSession({plan}, 1, false);
    const ReplayFile replay = loadOrFail("lastGame.kvr");
    const VerifyOutcome quick = verifyReplay(replay, false), full = verifyReplay(replay, true);
    EXPECT_EQ(quick.exitCode, 0) << quick.message;
    EXPECT_EQ(full.exitCode, 0) << full.message;
    EXPECT_EQ(quick.line, full.line);
}

// Before the recorded game the session idles in the main menu, plays and pauses a game, leaves it
// and idles in the mode menu. Those menu frames are not drawn while unseen (only what the game's
// first frame can still see of them is): the result and every game frame's picture must be the
// ones drawing every frame gives.
TEST_F(ReplayTest, MenusLeftUndrawnBeforeTheGameChangeNothing) {
    GamePlan first, second;
    first.mode = Mode::Deadline;
    first.startAt = 300; // idling in the main menu first
    first.playFrames = 100;
    first.pauseAt = 40;
    second.mode = Mode::Waves;
    second.startAt = first.endAt() + 200; // idling in the mode menu after leaving the first
    second.playFrames = 150;
    second.pauseAt = 90; // the pause menu inside the recorded game, unseen while verifying
    recordSession({first, second}, 2, false);
    const ReplayFile replay = loadOrFail("lastGame.kvr");
    ASSERT_EQ(replay.mode, Mode::Waves);
    ASSERT_GT(replay.firstFrame, std::uint32_t(second.startAt));

    const std::size_t droppedBefore = DeferredBlits::droppedCount();
    const VerifyOutcome quick = verifyReplay(replay, false);
    // Each menu frame keeps a background and a few boxes, dropped at the next frame's background.
    EXPECT_GT(DeferredBlits::droppedCount() - droppedBefore, std::size_t(replay.firstFrame))
        << "the menus were drawn";
    const VerifyOutcome plain = verifyReplay(replay, true);
    EXPECT_EQ(quick.exitCode, 0) << quick.message;
    EXPECT_EQ(plain.exitCode, 0) << plain.message;
    EXPECT_EQ(quick.line, plain.line);

    // Watched: the frames before the game unseen (or all drawn, the plain way), every game frame shown.
    auto watch = [&](bool drawEveryFrame) {
        HeadlessKit screen;
        ReplayPlayer player(screen, replay);
        player.presenting = true;
        player.beforeFrame = [drawEveryFrame](std::uint32_t, bool seen) {
            Draw::pixelWrites = seen || drawEveryFrame;
        };
        std::vector<std::uint64_t> hashes;
        installKit(&player);
        runGame(
            [&](const World&) { hashes.push_back(quickHash(screen.screen.data(), screen.screen.size())); });
        installKit(nullptr);
        Draw::pixelWrites = true;
        EXPECT_TRUE(player.finished()) << player.divergence();
        return hashes;
    };
    const std::vector<std::uint64_t> kept = watch(false), everyFrame = watch(true);
    ASSERT_EQ(kept.size(), std::size_t(replay.sessionFrames));
    ASSERT_EQ(everyFrame.size(), kept.size());
    int differing = 0;
    for (std::uint32_t f = replay.firstFrame; f <= replay.sessionFrames; ++f)
        if (kept[f - 1] != everyFrame[f - 1] && differing++ == 0)
            ADD_FAILURE() << "first differing frame " << f;
    EXPECT_EQ(differing, 0);
}

TEST_F(ReplayTest, DamagedFilesAreRefusedWithAOneLineReason) {
    GamePlan plan;
    plan.playFrames = 120;
    recordSession({plan}, 1, false);
    const ReplayFile good = loadOrFail("lastGame.kvr");
    const std::vector<std::uint8_t> bytes = good.encode();
    auto flipped = [&](std::size_t at, int bit) {
        std::vector<std::uint8_t> b = bytes;
        b[at] ^= std::uint8_t(1 << bit);
        return b;
    };
    auto withVersion = [&](int version) {
        std::vector<std::uint8_t> b = bytes;
        b[4] = std::uint8_t(version);
        b[5] = std::uint8_t(version >> 8);
        return b;
    };
    // A mode byte outside the three under a checksum that matches it: only the mode check can tell.
    auto withModeByte = [&](std::uint8_t mode) {
        std::vector<std::uint8_t> b = bytes;
        b[6] = mode;
        const std::uint32_t crc = replaybytes::crc32(b.data(), b.size() - 4);
        for (int i = 0; i < 4; ++i)
            b[b.size() - 4 + i] = std::uint8_t(crc >> (8 * i));
        return b;
    };
    std::vector<std::uint8_t> noise(bytes.size());
    std::uint32_t seed = 12345;
    for (auto& b : noise)
        b = std::uint8_t((seed = seed * 1103515245u + 12345u) >> 24);
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        const char* says;
    };
    const std::vector<Case> cases = {
        {"empty", {}, "empty"},
        {"random bytes", noise, "not a replay"},
        {"a text file", {'s', 'c', 'o', 'r', 'e', '\n'}, "not a replay"},
        {"magic only", {bytes.begin(), bytes.begin() + 4}, "not a replay"},
        {"header cut short", {bytes.begin(), bytes.begin() + 20}, "truncated"},
        {"last byte missing", {bytes.begin(), bytes.end() - 1}, "truncated"},
        {"cut in the streams",
         {bytes.begin(), bytes.begin() + std::ptrdiff_t(bytes.size() / 2)},
         "truncated"},
        {"a byte too many",
         [&] {
             auto b = bytes;
             b.push_back(0);
             return b;
         }(),
         "damaged"},
        {"newer version", withVersion(2), "unknown replay format version 2"},
        {"version 0", withVersion(0), "unknown replay format version 0"},
        {"bit flip in the mode", flipped(6, 1), "damaged"},
        {"a fourth mode, sealed", withModeByte(3), "unknown mode 3"},
        {"the highest mode byte, sealed", withModeByte(255), "unknown mode 255"},
        {"bit flip in the frame count", flipped(13, 0), "damaged"},
        {"bit flip in the clock stream", flipped(33, 3), "damaged"},
        {"bit flip in the input stream", flipped(bytes.size() - 40, 6), "damaged"},
        {"bit flip in the score", flipped(bytes.size() - 20, 0), "damaged"},
        {"bit flip in the checksum", flipped(bytes.size() - 1, 7), "damaged"},
        {"a stream longer than the file",
         [&] {
             auto b = bytes;
             b[25] = std::uint8_t(b[25] + 4);
             return b;
         }(),
         "truncated"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            std::ofstream out("case.kvr", std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(c.bytes.data()), std::streamsize(c.bytes.size()));
        }
        const VerifyOutcome outcome = verifyReplayFile("case.kvr");
        EXPECT_EQ(outcome.exitCode, 2);
        EXPECT_NE(outcome.message.find(c.says), std::string::npos) << outcome.message;
        EXPECT_EQ(outcome.message.find('\n'), std::string::npos) << "one line: " << outcome.message;
        EXPECT_TRUE(outcome.line.empty());
    }
    EXPECT_EQ(verifyReplayFile("no-such.kvr").exitCode, 2);
    EXPECT_EQ(verifyReplayFile(".").exitCode, 2) << "a folder";
}

// A file whose checksum is right but whose game is not the one recorded: a crafted file, or one
// from a build whose game changed. It plays to wherever it goes, then says what differs.
TEST_F(ReplayTest, AGameThatGoesAnotherWayIsReportedNotCrashedOn) {
    GamePlan plan;
    plan.playFrames = 150;
    recordSession({plan}, 1, false);
    const ReplayFile good = loadOrFail("lastGame.kvr");
    struct Case {
        const char* name;
        std::function<void(ReplayFile&)> change;
        const char* says;
    };
    const std::vector<Case> cases = {
        {"another score", [](ReplayFile& f) { f.result.score += 100; }, "score"},
        {"another picture", [](ReplayFile& f) { f.result.hash ^= 1; }, "hash"},
        {"input cut short", [](ReplayFile& f) { f.inputStream.resize(f.inputStream.size() / 2); }, "more"},
        {"clock cut short", [](ReplayFile& f) { f.clockStream.resize(f.clockStream.size() / 3); },
         "more clock"},
        {"input scrambled",
         [](ReplayFile& f) {
             for (auto& b : f.inputStream)
                 b = std::uint8_t(b * 37 + 11);
         },
         "differs"},
        {"another generator", [](ReplayFile& f) { f.randomState = 99; }, "differs"},
        // Every header field a forger could edit and re-checksum: the game played must be the one
        // the header names, or a score lands on another mode's board.
        {"the header names Deadline", [](ReplayFile& f) { f.mode = Mode::Deadline; },
         "played in evolved, the header says deadline"},
        {"the header names Waves", [](ReplayFile& f) { f.mode = Mode::Waves; },
         "played in evolved, the header says waves"},
        {"a later start frame",
         [](ReplayFile& f) {
             ++f.firstFrame;
             --f.result.frames;
         },
         "the header says"},
        {"an earlier start frame",
         [](ReplayFile& f) {
             --f.firstFrame;
             ++f.result.frames;
         },
         "the header says"},
        {"a session a frame shorter",
         [](ReplayFile& f) {
             --f.sessionFrames;
             --f.result.frames;
         },
         "differs"},
        {"a session a frame longer",
         [](ReplayFile& f) {
             ++f.sessionFrames;
             ++f.result.frames;
         },
         "more"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReplayFile changed = good;
        c.change(changed);
        std::string error;
        ASSERT_TRUE(changed.save("changed.kvr", error)) << error;
        const VerifyOutcome outcome = verifyReplayFile("changed.kvr");
        EXPECT_EQ(outcome.exitCode, 1) << outcome.message;
        EXPECT_NE(outcome.message.find(c.says), std::string::npos) << outcome.message;
        EXPECT_FALSE(outcome.line.empty());
    }
}

namespace {

// A window whose clock runs ahead at every reading, so a watched replay plays and holds its last
// frame without real waiting.
class RushingWindow : public HeadlessKit {
  public:
    std::uint32_t clock() override {
        advance(40);
        return HeadlessKit::clock();
    }
};

} // namespace

// A game that ends at a game over: the frame that ended it can score the explosions of its
// last frame on the HUD after the game kept its score. The watcher's held frame says the kept
// score, the one verifying computes, whatever the HUD shows.
TEST_F(ReplayTest, AWatchedGameEndsOnTheScoreTheGameKept) {
    GamePlan plan;
    plan.mode = Mode::Waves; // one life: the scripted player dies within the plan
    plan.playFrames = 600;
    const SessionResult live = recordSession({plan}, 1, false);
    ASSERT_TRUE(live.gameOver);
    const ReplayFile replay = loadOrFail("lastGame.kvr");
    const VerifyOutcome verified = verifyReplay(replay);
    ASSERT_EQ(verified.exitCode, 0) << verified.message;

    RushingWindow window;
    {
        PlaybackFolder folder;
        ASSERT_TRUE(folder.entered()) << folder.reason();
        EXPECT_EQ(showRecordedGame(window, replay), "");
    }
    const std::string banner = finalscore::text(replay.result.score);
    EXPECT_EQ(verified.line.rfind("score " + std::to_string(replay.result.score) + " ", 0), 0u);
    int shown = 0;
    for (const auto& t : window.lastFrameTexts)
        shown += t.text == banner;
    EXPECT_EQ(shown, 2) << "the banner and its shadow over the held frame: " << banner;
    // The case the banner is for: this game's last frame scored an explosion the game did not keep.
    std::string hud;
    for (const auto& t : window.lastFrameTexts)
        if (t.y == 40)
            hud = t.text; // the HUD's score value
    EXPECT_NE(hud, banner.substr(std::string("Final score ").size())) << "the HUD agrees: nothing shown here";
}

TEST(FinalScoreBanner, GroupsTheDigitsByThrees) {
    const std::pair<std::uint32_t, const char*> cases[] = {
        {0, "Final score 0"},
        {999, "Final score 999"},
        {4100, "Final score 4,100"},
        {9725, "Final score 9,725"},
        {100000, "Final score 100,000"},
        {4294967295u, "Final score 4,294,967,295"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(finalscore::text(c.first), c.second);
}
