// Which files the keeper writes as games end: lastGame.kvr every time, a mode's best only for a
// finished game that beats it (or when the old best cannot be read).
#include "replay/ReplayKeeper.h"
#include "platform/kit/HeadlessKit.h"
#include "support/KitFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

class ReplayKeeperTest : public KitFixture {};

TEST_F(ReplayKeeperTest, KeepsTheLastGameAndEachModesBest) {
    enterEmptyFolder();
    HeadlessKit real;
    int w = 4, h = 4;
    real.openScreen(w, h);
    ReplayRecorder recorder(real);
    ReplayKeeper keeper(recorder);
    struct Game {
        const char* name;
        Mode mode;
        std::uint32_t score;
        bool gameOver;
        std::uint32_t bestAfter; // the mode's best file's score afterwards; 0: no file
    };
    const Game games[] = {
        {"a game left before its end is no best", Mode::Evolved, 900, false, 0},
        {"the first finished game is the best", Mode::Evolved, 300, true, 300},
        {"a lower score keeps the best", Mode::Evolved, 200, true, 300},
        {"an equal score keeps the best", Mode::Evolved, 300, true, 300},
        {"a higher score replaces it", Mode::Evolved, 301, true, 301},
        {"other modes have their own", Mode::Waves, 50, true, 50},
        {"a zero score still makes a first best", Mode::Deadline, 0, true, 0},
    };
    for (const Game& g : games) {
        SCOPED_TRACE(g.name);
        ASSERT_TRUE(recorder.update());
        keeper.gameStarted(g.mode);
        for (int i = 0; i < 3; ++i) {
            ASSERT_TRUE(recorder.update());
            recorder.clock();
            keeper.gameFrameRan(g.score, i == 2);
        }
        keeper.gameEnded(g.gameOver);
        ReplayFile last, best;
        std::string error;
        ASSERT_TRUE(ReplayFile::load("lastGame.kvr", last, error)) << error;
        EXPECT_EQ(last.result.score, g.score);
        EXPECT_EQ(last.mode, g.mode);
        EXPECT_EQ(last.result.frames, 4u);
        const bool hasBest = ReplayFile::load(ReplayKeeper::bestName(g.mode), best, error);
        EXPECT_EQ(hasBest, g.gameOver);
        if (hasBest) {
            EXPECT_EQ(best.result.score, g.bestAfter);
        }
    }
    // A damaged best is replaced by the next finished game, whatever its score.
    { std::ofstream("evolvedBest.kvr", std::ios::trunc) << "garbage"; }
    ASSERT_TRUE(recorder.update());
    keeper.gameStarted(Mode::Evolved);
    keeper.gameEnded(true);
    ReplayFile best;
    std::string error;
    EXPECT_TRUE(ReplayFile::load("evolvedBest.kvr", best, error)) << error;
    for (const auto& entry : std::filesystem::directory_iterator("."))
        EXPECT_EQ(entry.path().extension(), ".kvr") << "no staged file left behind: " << entry.path();
}
