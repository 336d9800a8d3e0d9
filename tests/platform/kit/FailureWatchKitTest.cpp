// The exit code's source: whole programs on a scripted kit behind the watch, ending by Exit Game
// or by a missing file, as the entry function runs them.
#include "platform/kit/FailureWatchKit.h"
#include "numeric/Random.h"
#include "platform/kit/HeadlessKit.h"
#include "shell/Entry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Answers the controller question No, then presses W once and Space: from "Play" up to
// "Exit Game", then out.
class ExitingKit : public HeadlessKit {
  public:
    bool update() override {
        const bool running = HeadlessKit::update();
        advance(16);
        setKey(0x57, updates == 2);
        setKey(0x20, updates >= 20);
        return running && updates < 600; // a program that never ends fails the test, not hangs it
    }
};

class FailureWatch : public ::testing::Test {
  protected:
    void SetUp() override {
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        savedRandom = Random::state();
        Random::setState(1);
        oldCwd = fs::current_path();
    }
    void TearDown() override {
        fs::current_path(oldCwd);
        std::error_code ignored;
        for (const fs::path& folder : folders)
            fs::remove_all(folder, ignored);
        installKit(nullptr);
        Random::setState(savedRandom);
    }
    // A working folder holding every data file but leaveOut ("images/x.png" or "sounds/y.ogg").
    void enterFolderWithout(const std::string& leaveOut) {
        std::string templ = (fs::temp_directory_path() / "kavoryn-watch-XXXXXX").string();
        const fs::path workDir = folders.emplace_back(mkdtemp(templ.data()));
        for (const char* folder : {"images", "sounds"}) {
            for (const auto& file : fs::recursive_directory_iterator(fs::path(KAVORYN_DATA_DIR) / folder)) {
                const fs::path relative = fs::relative(file.path(), KAVORYN_DATA_DIR);
                if (relative == leaveOut)
                    continue;
                if (file.is_directory())
                    fs::create_directories(workDir / relative);
                else {
                    fs::create_directories((workDir / relative).parent_path());
                    fs::create_symlink(file.path(), workDir / relative);
                }
            }
        }
        fs::current_path(workDir);
    }

    std::uint32_t savedRandom = 1;
    fs::path oldCwd;
    std::vector<fs::path> folders; // made by enterFolderWithout, removed after the test
};

TEST_F(FailureWatch, OnlyAnEndAfterAFileFailedToLoadCountsAsFailure) {
    struct Case {
        const char* leaveOut; // empty: nothing is missing
        bool failed;
    };
    const Case cases[] = {
        {"", false},                       // Exit Game, after a Yes/No box about the controller
        {"sounds/fire_normal.wav", true},  // while the World is built
        {"images/main_menu_bg.png", true}, // at the first menu frame
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(*c.leaveOut ? c.leaveOut : "nothing missing");
        Random::setState(1);
        enterFolderWithout(c.leaveOut);
        ExitingKit scripted;
        FailureWatchKit watched(scripted);
        installKit(&watched);
        runGame();
        EXPECT_TRUE(scripted.closed);
        EXPECT_LT(scripted.updates, 600) << "the program ended by itself";
        EXPECT_EQ(watched.failed(), c.failed);
        EXPECT_FALSE(scripted.boxes.empty())
            << "each run shows a box: the controller question or the failure";
    }
}

TEST_F(FailureWatch, AScreenThatCannotOpenIsAFailureAndCallsPassThrough) {
    HeadlessKit inner;
    FailureWatchKit watched(inner);
    inner.queueAnswer(MessageAnswer::Yes);
    EXPECT_EQ(watched.messageBox("Still there?", "Question", MessageButtons::YesNo), MessageAnswer::Yes);
    EXPECT_FALSE(watched.failed()) << "a question is not a failure";

    int width = 1280, height = 720;
    inner.failOpenScreen = true;
    EXPECT_FALSE(watched.openScreen(width, height));
    EXPECT_TRUE(watched.failed());
    ASSERT_EQ(inner.boxes.size(), 1u);
    EXPECT_EQ(inner.boxes[0].answer, MessageAnswer::Yes);
}

} // namespace
