// The program as a player meets it: start at the main menu, move through the menus with keys and
// pad at most every 200 ms, start each mode, pause and resume, end a game and see its score, leave.
#include "shell/WorldFixture.h"

#include "input/ControlInput.h"
#include "menus/GameOverMenu.h"
#include "menus/HowMenu.h"
#include "menus/MainMenu.h"
#include "menus/OptionsMenu.h"
#include "menus/PauseMenu.h"
#include "menus/SelectMenu.h"
#include "modes/DeadlineGame.h"
#include "modes/EvolvedGame.h"
#include "modes/WavesGame.h"
#include "objects/Player.h"
#include "render/Draw.h"
#include "shell/Entry.h"

#include <algorithm>
#include <fstream>
#include <functional>
#include <sstream>

namespace {

// Drives a whole game from outside with scripted keys and pad, and checks what a person would
// notice: the current menu, the texts on screen, the music and the stored scores. The World tests
// advance a scripted clock, run a frame, then read the World's state and the texts that frame
// presented. Menu input is limited by a lockout of 200 ms, so the frame lengths and the order of
// presses decide whether a press counts. The last tests run the entry function itself, on a kit
// that moves its own clock and presses its own keys, because there the loop and not the test calls
// the frames.
std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class WorldFlow : public WorldFixture {
  protected:
    // The first text that matches decides, so a second copy drawn in another colour is not looked
    // at. The leading spaces belong to the menu texts and must be given too. A text that was not
    // presented counts as not highlighted.
    bool highlighted(const std::string& text) const {
        for (const auto& t : presentedTexts())
            if (t.text == text)
                return t.argb == 0xFFB4FF00u;
        return false;
    }
    // From the main menu into mode `mode` (0, 1, 2) with Space and S, as a player would.
    void startFromMainMenu(int mode) {
        // The tap's 250 ms outlast the 200 ms lockout, so each press in a row is accepted.
        tap(keySpace);
        for (int i = 0; i < mode; ++i)
            tap(keyS);
        // Not a tap: that would run one more frame after the choice. Here play has been started
        // but has not had a frame yet, so the caller's next frame is the first one of play.
        headless.setKey(keySpace, true);
        frame(250);
        headless.setKey(keySpace, false);
    }
    // Plays 33 ms frames until the game ends; false if it did not end within the limit.
    bool playUntilGameOver(int maxFrames) {
        // Returns on whatever menu comes up, so it means a game over only while nobody presses
        // Escape. The count bounds game time: 6000 frames of 33 ms are 198 s.
        for (int i = 0; i < maxFrames; ++i) {
            frame(33);
            if (world->inMenu)
                return true;
        }
        return false;
    }
};

TEST_F(WorldFlow, StartsAtTheMainMenuWithItsMusicAndAsksAboutTheController) {
    ASSERT_NE(menuAs<MainMenu>(), nullptr);
    EXPECT_TRUE(world->inMenu);
    EXPECT_TRUE(musicLive());
    EXPECT_FALSE(musicPaused());
    EXPECT_TRUE(headless.boxes.empty());

    // Making the World has asked nothing so far; the question belongs to the first frame, and the
    // No clears controllerWanted.
    frame();
    ASSERT_EQ(headless.boxes.size(), 1u); // no controller attached: asked on the very first frame
    EXPECT_EQ(headless.boxes[0].title, "Controller Unplugged!");
    EXPECT_FALSE(world->controlInput->controllerWanted);
    EXPECT_TRUE(highlighted("       Play"));
    EXPECT_FALSE(highlighted("  Exit Game"));

    frames(3);
    EXPECT_EQ(headless.boxes.size(), 1u) << "a No is final";
}

TEST_F(WorldFlow, AHeldDirectionMovesTheHighlightOncePer200ms) {
    struct Case {
        const char* name;
        std::function<void(bool)> hold;
        int step;
    };
    const Case cases[] = {
        {"key W", [&](bool down) { headless.setKey(keyW, down); }, -1},
        {"key S", [&](bool down) { headless.setKey(keyS, down); }, +1},
        {"pad up", [&](bool down) { headless.controller.dpadUp = down; }, -1},
        {"pad down", [&](bool down) { headless.controller.dpadDown = down; }, +1},
    };
    // Attached before the first frame, which would otherwise ask about the missing controller.
    headless.controllerConnected = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new menu puts the highlight back at 0, and a lockout equal to the clock lets the very
        // next frame act. Without both, a case would start from where the one before it left off.
        world->currentMenu = std::make_shared<MainMenu>(world->soundManager);
        world->inputLockout = headless.clock();
        c.hold(true);
        std::vector<int> seen;
        for (int i = 1; i <= 30; ++i) {
            frame(16);
            seen.push_back(menuAs<MainMenu>()->selected);
        }
        c.hold(false);
        // Frame 1 acts; the next action needs the clock past +200 ms: frame 14 (224 ms), then 27.
        const int first = (4 + c.step) % 4, second = (4 + 2 * c.step) % 4, third = (4 + 3 * c.step) % 4;
        // The list is counted from zero, so seen[13] is frame 14. Upwards the highlight goes 0, 3,
        // 2, 1 and downwards 0, 1, 2, 3. The 4 added before the remainder keeps it from going
        // negative: -1 % 4 is -1 in C++, while (4 - 1) % 4 is 3.
        EXPECT_EQ(seen[0], first);
        EXPECT_EQ(seen[12], first);
        EXPECT_EQ(seen[13], second);
        EXPECT_EQ(seen[25], second);
        EXPECT_EQ(seen[26], third);
        EXPECT_EQ(seen[29], third);
    }
}

TEST_F(WorldFlow, AHeldSelectButtonChoosesAgainOnTheNextMenu) {
    struct Case {
        const char* name;
        std::function<void(bool)> hold;
    };
    const Case cases[] = {
        {"space bar", [&](bool down) { headless.setKey(keySpace, down); }},
        {"pad A", [&](bool down) { headless.controller.a = down; }},
    };
    headless.controllerConnected = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case before ends in play, so the next one needs a World that is back at its main
        // menu.
        restart();
        world->inputLockout = headless.clock();
        c.hold(true);
        frame(16);
        ASSERT_NE(menuAs<SelectMenu>(), nullptr) << "\"       Play\" leads to the selection";
        // The choice at 16 ms locks input until 216 ms. Twelve more frames reach 208 ms, still
        // inside; the one after them reaches 224 ms and may choose again, though the button was
        // never let go.
        frames(12, 16);
        EXPECT_TRUE(world->inMenu) << "still inside the 200 ms";
        frame(16);
        c.hold(false);
        EXPECT_FALSE(world->inMenu) << "\"     Evolved\" chosen once the 200 ms have passed";
        EXPECT_NE(std::dynamic_pointer_cast<EvolvedGame>(world->currentGame), nullptr);
    }
}

TEST_F(WorldFlow, NavigationComesBeforeSelectionInOneFrame) {
    frame();
    headless.setKey(keyS, true);
    headless.setKey(keySpace, true);
    // Both keys are down in the same frame and the old lockout is over, so only the order inside
    // the frame decides which one acts.
    frame(250);
    ASSERT_NE(menuAs<MainMenu>(), nullptr) << "the move's lockout kept the selection out";
    EXPECT_EQ(menuAs<MainMenu>()->selected, 1);

    // With S up, the Space still held is the only input left, and it acts on item 1, where the
    // move had put the highlight.
    headless.setKey(keyS, false);
    frame(250);
    EXPECT_NE(menuAs<OptionsMenu>(), nullptr) << "\"    Options\" chosen on the next chance";
    headless.setKey(keySpace, false);

    // Up and down together: the highlight stays, the click still sounds.
    AudioChannel click = world->soundManager->effectsChannel;
    headless.setKey(keyW, true);
    headless.setKey(keyS, true);
    frame(250);
    EXPECT_EQ(menuAs<OptionsMenu>()->selected, 0);
    // The handle was copied before the frame, so a difference means that a new sound began on the
    // effects channel even though the highlight ended where it was.
    EXPECT_FALSE(samePlayback(click, world->soundManager->effectsChannel));
}

TEST_F(WorldFlow, EachModeStartsFromTheSelectionWithItsMusicAndAPlayerAtTheCentre) {
    for (int mode = 0; mode < 3; ++mode) {
        SCOPED_TRACE(mode);
        restart();
        frame();
        tap(keySpace);
        ASSERT_NE(menuAs<SelectMenu>(), nullptr);
        const AudioChannel menuMusic = world->soundManager->musicChannel;
        for (int i = 0; i < mode; ++i)
            tap(keyS);
        EXPECT_TRUE(samePlayback(menuMusic, world->soundManager->musicChannel)) << "menu music runs on";

        // Held for a single frame instead of tapped, because the checks below are about the very
        // frame that starts play: its texts, its time stamp and its lockout. A tap would have run
        // a frame of play over them.
        headless.setKey(keySpace, true);
        frame(250);
        headless.setKey(keySpace, false);
        EXPECT_FALSE(world->inMenu);
        EXPECT_TRUE(showed("     Evolved")) << "the frame that starts play still shows the selection";
        EXPECT_NE(menuAs<SelectMenu>(), nullptr) << "the selection stays current, unseen";
        EXPECT_EQ(world->frameTime, headless.clock());
        EXPECT_EQ(world->inputLockout, headless.clock() + 200);

        // A cast from a null game gives null as well, so this also fails when no game was made.
        const bool rightMode = (mode == 0 && std::dynamic_pointer_cast<EvolvedGame>(world->currentGame)) ||
                               (mode == 1 && std::dynamic_pointer_cast<DeadlineGame>(world->currentGame)) ||
                               (mode == 2 && std::dynamic_pointer_cast<WavesGame>(world->currentGame));
        EXPECT_TRUE(rightMode);
        EXPECT_EQ(world->draw->game, world->currentGame);
        EXPECT_TRUE(musicLive());
        EXPECT_FALSE(samePlayback(menuMusic, world->soundManager->musicChannel)) << "the mode's own track";

        ASSERT_NE(world->player, nullptr);
        // The player is expected at the front of the object list, not merely somewhere in it.
        EXPECT_EQ(world->objects.front(), world->player);
        EXPECT_EQ(world->player->x, 640.0f);
        EXPECT_EQ(world->player->y, 360.0f);
        EXPECT_EQ(world->player->imageIndex, world->currentGame->findAsset("vyx"));
        EXPECT_EQ(world->player->deathImageIndex, world->currentGame->findAsset("particle_vyxdeath"));
        EXPECT_EQ(world->player->frameCount, 0);
        EXPECT_EQ(world->draw->cameraX, 0.0f);

        frame(16);
        // 16 ms make a delta of 1.6, a tenth of the milliseconds passed. This needs frameTime to
        // be stamped at the selection; counted from the frame before it, the 250 ms of that frame
        // would be added.
        EXPECT_FLOAT_EQ(world->delta, 1.6f) << "the first step is measured from the selection";
        EXPECT_TRUE(showed("SCORE"));
    }
}

TEST_F(WorldFlow, EachModeIsPlayedToItsEndAndItsScoreShownAtOnce) {
    // Whole games without input: the chasers and the walls find the ship that stays put.
    const char* files[] = {"evolvedScore.txt", "deadlineScore.txt", "wavesScore.txt"};
    for (int mode = 0; mode < 3; ++mode) {
        SCOPED_TRACE(mode);
        restart();
        frame();
        startFromMainMenu(mode);
        ASSERT_FALSE(world->inMenu);
        // A handle of its own, so the ship that died can still be examined and searched for after
        // the World has taken it out of its list.
        const std::shared_ptr<Player> ship = world->player;
        ASSERT_TRUE(playUntilGameOver(200 * 30)) << "no game over within 200 s of play";

        ASSERT_NE(menuAs<GameOverMenu>(), nullptr);
        EXPECT_FALSE(musicLive()) << "the mode's music stopped, the menu music not yet started";
        EXPECT_FALSE(ship->alive);
        EXPECT_EQ(world->player, ship);
        EXPECT_EQ(std::find(world->objects.begin(), world->objects.end(), ship), world->objects.end())
            << "the dead ship was culled";

        // Saved at the death, before the cull of that frame scores what it takes out.
        const std::vector<std::string> shown = menuAs<GameOverMenu>()->highscores;
        // Each mode has its own score file, so every round finds one entry and not those of the
        // modes played before.
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(readFile(files[mode]), shown[0] + "\n");
        EXPECT_LE(std::stoul(shown[0]), std::uint32_t(world->currentGame->getScore()));
        // The frame that ended the game was still one of play; the score table is looked for in
        // the frame after it.
        frame(16);
        EXPECT_TRUE(showed("Highscores"));
        EXPECT_TRUE(showed(shown[0]));
        // Shows that this mode ended with its countdown used up.
        if (mode == 1) {
            EXPECT_LT(std::dynamic_pointer_cast<DeadlineGame>(world->currentGame)->secondsLeft, 1);
        }
    }
}

TEST_F(WorldFlow, PauseHaltsPlayAndContinueResumesWithoutAJump) {
    frame();
    startFromMainMenu(0);
    // 20 frames are 320 ms, which takes the clock past the 200 ms lockout left by the selection.
    frames(20);
    const AudioChannel modeMusic = world->soundManager->musicChannel;

    headless.setKey(keyEscape, true);
    frame(16);
    headless.setKey(keyEscape, false);
    ASSERT_NE(menuAs<PauseMenu>(), nullptr);
    EXPECT_TRUE(world->inMenu);
    EXPECT_TRUE(musicPaused());
    EXPECT_TRUE(showed("SCORE")) << "the frame that paused ran to its end";

    // Comparing the whole lists also compares their lengths, so an object spawned or culled behind
    // the menu would show up as well as one that moved.
    std::vector<std::pair<float, float>> before;
    for (const auto& o : world->objects)
        before.push_back({o->x, o->y});
    frames(300, 16); // almost five seconds in the pause menu
    std::vector<std::pair<float, float>> after;
    for (const auto& o : world->objects)
        after.push_back({o->x, o->y});
    EXPECT_EQ(before, after) << "nothing moves behind the pause menu";
    EXPECT_TRUE(showed(" Continue"));
    EXPECT_TRUE(highlighted(" Continue"));

    headless.setKey(keySpace, true);
    frame(16);
    headless.setKey(keySpace, false);
    EXPECT_FALSE(world->inMenu);
    EXPECT_FALSE(musicPaused());
    EXPECT_TRUE(samePlayback(modeMusic, world->soundManager->musicChannel)) << "resumed, not restarted";
    // Over 4800 ms went by in the menu. A step measured from before the pause would give a delta
    // above 480, so 1.6 shows that the time was stamped anew on resuming.
    frame(16);
    EXPECT_FLOAT_EQ(world->delta, 1.6f);
}

TEST_F(WorldFlow, PauseExitGameLeadsToTheSelectionAndAFreshGame) {
    frame();
    startFromMainMenu(1);
    frames(20);
    // Holding the old game keeps its memory in use, so the new game cannot land at the same
    // address and pass for it in the comparison below. The same goes for oldShip further down.
    const std::shared_ptr<GameState> abandoned = world->currentGame;
    const AudioChannel modeMusic = world->soundManager->musicChannel;

    headless.setKey(keyEscape, true);
    frame(16);
    headless.setKey(keyEscape, false);
    // From " Continue" down to the item below it, which the next tap chooses.
    tap(keyS);
    tap(keySpace);
    ASSERT_NE(menuAs<SelectMenu>(), nullptr);
    EXPECT_EQ(world->currentGame, abandoned) << "kept until the next mode starts";
    EXPECT_TRUE(musicLive());
    EXPECT_FALSE(musicPaused());
    EXPECT_FALSE(samePlayback(modeMusic, world->soundManager->musicChannel))
        << "the menu music from its start";

    const std::shared_ptr<Player> oldShip = world->player;
    headless.setKey(keySpace, true);
    frame(250);
    headless.setKey(keySpace, false);
    EXPECT_FALSE(world->inMenu);
    EXPECT_NE(world->currentGame, abandoned);
    EXPECT_NE(world->player, oldShip);
    EXPECT_EQ(world->player->x, 640.0f);
}

TEST_F(WorldFlow, AGameOverStoresTheScoreBeforeTheTableIsRead) {
    // Must be there before the game ends, so that the new score has a table to be sorted into.
    std::ofstream("evolvedScore.txt") << "100\n50\n";
    frame();
    startFromMainMenu(0);
    frame(16);
    auto game = std::dynamic_pointer_cast<EvolvedGame>(world->currentGame);
    ASSERT_NE(game, nullptr);
    // Sets up a last death with a known score. With no lives left the next death ends the game,
    // and the protection is cleared before the ship is killed so that it cannot stand in the way.
    game->points = 5000;
    game->lives = 0;
    world->player->protectionTimer = 0.0f;
    world->player->setAlive(false);
    frame(16);

    ASSERT_NE(menuAs<GameOverMenu>(), nullptr);
    EXPECT_EQ(readFile("evolvedScore.txt"), "5000\n100\n50\n");
    // Had the menu read the file before the score was stored, it would show 100 and 50 without the
    // 5000.
    EXPECT_EQ(menuAs<GameOverMenu>()->highscores, (std::vector<std::string>{"5000", "100", "50"}));
    frame(16);
    EXPECT_TRUE(showed("5000"));
}

TEST_F(WorldFlow, TheGameOverItemsLeadOnWithTheMenuMusic) {
    struct Case {
        const char* name;
        int downs;
        bool toSelection;
    };
    for (const Case& c : {Case{" Play Again", 0, true}, Case{" Main Menu", 1, false}}) {
        SCOPED_TRACE(c.name);
        restart();
        frame();
        startFromMainMenu(2);
        frame(16);
        world->player->protectionTimer = 0.0f;
        world->player->setAlive(false);
        frame(16); // the first death ends a Waves game
        ASSERT_NE(menuAs<GameOverMenu>(), nullptr);
        // 320 ms in the menu: time enough for music to start by itself if it were going to, and
        // for the lockout to run out before the next key.
        frames(20);
        EXPECT_FALSE(musicLive()) << "silent until an item is chosen";

        for (int i = 0; i < c.downs; ++i)
            tap(keyS);
        // Menu clicks play on the effects channel, so moving the highlight must leave the music
        // channel silent.
        EXPECT_FALSE(musicLive()) << "the click is no music";
        tap(keySpace);
        EXPECT_TRUE(musicLive());
        EXPECT_FALSE(musicPaused());
        if (c.toSelection) {
            EXPECT_NE(menuAs<SelectMenu>(), nullptr);
        } else {
            ASSERT_NE(menuAs<MainMenu>(), nullptr);
            EXPECT_EQ(menuAs<MainMenu>()->selected, 0);
        }
        EXPECT_TRUE(world->inMenu);
    }
}

TEST_F(WorldFlow, OptionsHowToPlayAndNotAvailableLeaveTheMusicAlone) {
    frame();
    const AudioChannel menuMusic = world->soundManager->musicChannel;

    tap(keyS);
    tap(keySpace);
    auto options = menuAs<OptionsMenu>();
    ASSERT_NE(options, nullptr);
    tap(keySpace); // "Awful Graphics": nothing but the World's stamps
    EXPECT_EQ(world->currentMenu, options);
    EXPECT_EQ(options->selected, 0);
    // The tap ran another 16 ms frame after the press, yet the two stamps are still 200 ms apart:
    // a menu frame that accepts no input moves neither of them.
    EXPECT_EQ(world->inputLockout, world->frameTime + 200);
    tap(keyS);
    tap(keySpace);
    ASSERT_NE(menuAs<MainMenu>(), nullptr);
    // The old main menu was left with its second item highlighted, so a 0 here means that it was
    // made afresh and not brought back.
    EXPECT_EQ(menuAs<MainMenu>()->selected, 0) << "a new main menu";

    tap(keyS);
    tap(keyS);
    tap(keySpace);
    auto how = menuAs<HowMenu>();
    ASSERT_NE(how, nullptr);
    tap(keyW);
    EXPECT_EQ(how->selected, 0);
    tap(keySpace);
    ASSERT_NE(menuAs<MainMenu>(), nullptr);

    tap(keySpace);
    auto select = menuAs<SelectMenu>();
    ASSERT_NE(select, nullptr);
    tap(keyW);
    // Up from the first item wraps round to the last, index 3, which stands for no mode.
    EXPECT_EQ(select->selected, 3);
    tap(keySpace); // "Not Available"
    EXPECT_EQ(world->currentMenu, select);
    EXPECT_EQ(select->selected, 3);
    EXPECT_TRUE(world->inMenu);
    EXPECT_EQ(world->currentGame, nullptr);

    // The handle dates from the first frame. Had any step above restarted the music, even with the
    // same track, the generation in the handle would differ.
    EXPECT_TRUE(samePlayback(menuMusic, world->soundManager->musicChannel)) << "never interrupted";
    EXPECT_FALSE(musicPaused());
}

TEST_F(WorldFlow, ExitGameClosesTheKitAtTheEndOfTheFrame) {
    frame();
    tap(keyW);
    EXPECT_TRUE(highlighted("  Exit Game"));
    headless.setKey(keySpace, true);
    // The fixture's frame() is not used because it also updates the kit. Here the frame alone must
    // close it, and the result of the update that follows is itself checked.
    headless.advance(250);
    world->frame();
    EXPECT_TRUE(headless.closed);
    EXPECT_FALSE(headless.update()) << "the loop ends at its next test";
}

TEST_F(WorldFlow, StartModeWithAnUnknownNumberOnlyClearsTheObjects) {
    frame();
    startFromMainMenu(0);
    // Kept to show that the unknown number replaces the game neither in the World nor in the
    // drawing, although the objects are gone.
    const std::shared_ptr<GameState> game = world->currentGame;
    world->startMode(static_cast<Mode>(7));
    EXPECT_TRUE(world->objects.empty());
    EXPECT_EQ(world->currentGame, game);
    EXPECT_EQ(world->draw->game, game);
}

// The entry function itself, on a kit whose clock moves 16 ms per frame and whose player presses
// W once, then Space: up from "       Play" to "  Exit Game", then out.
class ScriptedKit : public HeadlessKit {
  public:
    // The keys are set after the base update has counted, so they hold for the frame that follows.
    // W is down for frame 2 only. Space goes down for frame 20, 18 frames or 288 ms later, when
    // the lockout of 200 ms from the move is over.
    bool update() override {
        bool running = HeadlessKit::update();
        advance(16);
        setKey(0x57, updates == 2);
        setKey(0x20, updates >= 20);
        return running;
    }
};

class Entry : public ::testing::Test {
  protected:
    void SetUp() override {
        // The generator's state is shared by the whole process, so it is saved here and put back
        // in TearDown; otherwise these tests would change the spawns of later ones.
        savedRandom = Random::state();
        Random::setState(1);
        installKit(&scripted);
    }
    void TearDown() override {
        // The process leaves the folder before it is deleted. Removing the tree deletes the links
        // in it, not the real data they point to, and the error code keeps a failed removal from
        // throwing.
        std::filesystem::current_path(oldCwd);
        std::error_code ignored;
        std::filesystem::remove_all(workDir, ignored);
        installKit(nullptr);
        Random::setState(savedRandom);
    }
    // A working folder with the real images and every sound but `leaveOut`.
    void enterFolder(const std::string& leaveOut = "") {
        namespace fs = std::filesystem;
        oldCwd = fs::current_path();
        // mkdtemp writes the final name over the X's, so it needs a string it may change.
        std::string templ = (fs::temp_directory_path() / "kavoryn-entry-XXXXXX").string();
        workDir = mkdtemp(templ.data());
        // The images are linked as one folder, but the sounds one by one, since a single link to
        // their folder could not leave a file out.
        fs::create_directory_symlink(fs::path(KAVORYN_DATA_DIR) / "images", workDir / "images");
        fs::create_directory(workDir / "sounds");
        for (const auto& file : fs::directory_iterator(fs::path(KAVORYN_DATA_DIR) / "sounds"))
            if (file.path().filename() != leaveOut)
                fs::create_symlink(file.path(), workDir / "sounds" / file.path().filename());
        fs::current_path(workDir);
    }
    ScriptedKit scripted;
    std::uint32_t savedRandom = 1;
    std::filesystem::path oldCwd, workDir;
};

TEST_F(Entry, RunsFramesUntilExitGameThenCloses) {
    enterFolder();
    runGame();
    EXPECT_TRUE(scripted.closed);
    // The update comes before the frame in each turn: the 20th sets Space, the 20th frame chooses
    // the exit, and the next update ends the loop without being counted.
    EXPECT_EQ(scripted.updates, 20) << "20 frames ran; the 21st update saw the closed kit";
    ASSERT_EQ(scripted.boxes.size(), 1u);
    EXPECT_EQ(scripted.boxes[0].title, "Controller Unplugged!");
}

TEST_F(Entry, AMissingSoundEndsTheProgramBeforeAnyFrame) {
    enterFolder("fire_normal.wav");
    runGame();
    // No update at all means that the loop was never entered, so the one box shown is about the
    // sound and not the controller.
    EXPECT_EQ(scripted.updates, 0);
    ASSERT_EQ(scripted.boxes.size(), 1u);
    EXPECT_EQ(scripted.boxes[0].title, "Unable to load sound");
    EXPECT_NE(scripted.boxes[0].text.find("sounds/fire_normal.wav"), std::string::npos);
}

} // namespace
