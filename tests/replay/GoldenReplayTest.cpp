// The golden replays under tests/replays: one short game per mode, recorded once and verified in
// every test run, so any change in what the game does or draws shows at once. After an intended
// change, re-record them with `make golden-replays` (KAVORYN_RECORD_GOLDEN=1 runs the Record
// test, which writes them) and commit the new files.
#include "program/ReplayCommands.h"
#include "replay/ReplayFile.h"
#include "support/KitFixture.h"
#include "support/ScriptedSession.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {
std::filesystem::path goldenPath(Mode mode) {
    return std::filesystem::path(KAVORYN_SOURCE_DIR) / "tests" / "replays" /
           (std::string(modeName(mode)) + ".kvr");
}
} // namespace

class GoldenReplays : public KitFixture {
  protected:
    void SetUp() override {
        KitFixture::SetUp();
        enterDataFolder();
    }
};

TEST_F(GoldenReplays, VerifyInEveryMode) {
    for (Mode mode : kModes) {
        SCOPED_TRACE(goldenPath(mode).string());
        const VerifyOutcome outcome = verifyReplayFile(goldenPath(mode).string());
        EXPECT_EQ(outcome.exitCode, 0)
            << outcome.message << "\n(after an intended change: make golden-replays)";
        ReplayFile golden;
        std::string error;
        ASSERT_TRUE(ReplayFile::load(goldenPath(mode).string(), golden, error)) << error;
        EXPECT_EQ(golden.mode, mode);
        EXPECT_GT(golden.result.score, 0u) << "a golden game should score, or it shows little";
    }
}

TEST_F(GoldenReplays, Record) {
    if (!std::getenv("KAVORYN_RECORD_GOLDEN"))
        GTEST_SKIP() << "set KAVORYN_RECORD_GOLDEN=1 to re-record";
    for (Mode mode : kModes) {
        scripted::GamePlan plan;
        plan.mode = mode;
        plan.playFrames = 600;
        scripted::recordSession({plan}, 1, false);
        std::error_code e;
        std::filesystem::copy_file("lastGame.kvr", goldenPath(mode),
                                   std::filesystem::copy_options::overwrite_existing, e);
        ASSERT_FALSE(e) << e.message();
    }
}
