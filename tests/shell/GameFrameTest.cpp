// One frame of play at a time: the ship's keyboard and stick movement with the diagonal rule and
// the edges, the volley's timing and aim, the trails, the pause keys and a lost life.
#include "numeric/Trig.h"
#include "shell/WorldFixture.h"

#include "input/ControlInput.h"
#include "menus/PauseMenu.h"
#include "modes/EvolvedGame.h"
#include "objects/Bullet.h"
#include "objects/ParticleEmitter.h"
#include "objects/Player.h"
#include "render/Draw.h"

#include <cmath>
#include <set>

namespace {

const float kPi = 3.14159265358979f;

// Starts an Evolved game on a headless world and keeps hold of its ship. A test places the ship
// with resetShip, sets keys, mouse or sticks on headless, runs one or more frames, and reads the
// outcome from the ship and the world's lists.
class GameFrame : public WorldFixture {
  protected:
    void SetUp() override {
        WorldFixture::SetUp();
        // Before the modes' first spawn time (3000 ms): the ship is alone in the arena.
        headless.setClock(1000);
        play(Mode::Evolved);
        ship = world->player;
    }
    // Ship at the centre, camera on it and still, no trails, no keys.
    void resetShip(float x = 640.0f, float y = 360.0f) {
        ship->x = x;
        ship->y = y;
        ship->angle = 1.0f; // a heading no case expects
        world->draw->followPlayer(ship);
        world->draw->followPlayer(ship); // camera and previous camera equal: no shift this frame
        // Emptied so that the number of emitters after one frame is the number of trails that
        // frame made.
        world->emitters.clear();
        headless.releaseAllKeys();
    }
    // Keeps the order of world->objects, front first, which the volley tests use to tell the three
    // bolts apart.
    std::vector<std::shared_ptr<GameObject>> bullets() const {
        std::vector<std::shared_ptr<GameObject>> found;
        for (const auto& o : world->objects)
            if (o->type == 1)
                found.push_back(o);
        return found;
    }
    std::shared_ptr<Player> ship;
};

// Screen y grows downwards, so W is negative. For W and D a 16 ms frame moves the ship 2 * 1.6 =
// 3.2 pixels on each axis, from 640, 360 to 643.2, 356.8, heading -45 degrees. Keys that cancel
// out move nothing, yet they still turn the ship to 0 and leave a trail.
TEST_F(GameFrame, KeysMoveTheShipThreeAlongAnAxisAndTwoAndTwoDiagonally) {
    struct Case {
        const char* name;
        std::vector<int> keys;
        int vx, vy;  // pixels per unit
        float angle; // radians
    };
    const Case cases[] = {
        {"W", {keyW}, 0, -3, -kPi / 2},
        {"D", {keyD}, 3, 0, 0.0f},
        {"W and D", {keyW, keyD}, 2, -2, -kPi / 4},
        {"S and A", {keyS, keyA}, -2, 2, 3 * kPi / 4},
        {"W and S cancel, A moves at full speed", {keyW, keyS, keyA}, -3, 0, kPi},
        {"A and D cancel", {keyA, keyD}, 0, 0, 0.0f},
        {"all four cancel", {keyW, keyA, keyS, keyD}, 0, 0, 0.0f},
    };
    frame(16); // the controller question of the first frame
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetShip();
        for (int key : c.keys)
            headless.setKey(key, true);
        frame(16);
        // Checked first because the expected positions below are all scaled by it.
        ASSERT_FLOAT_EQ(world->delta, 1.6f);
        // prevX, prevY hold the position the frame moved the ship to, before the camera shift.
        EXPECT_FLOAT_EQ(ship->prevX, 640.0f + float(c.vx) * 1.6f);
        EXPECT_FLOAT_EQ(ship->prevY, 360.0f + float(c.vy) * 1.6f);
        EXPECT_FLOAT_EQ(ship->angle, c.angle);
        ASSERT_EQ(world->emitters.size(), 1u) << "a trail for every frame with a movement key held";
        const auto& trail = world->emitters.back();
        EXPECT_EQ(trail->kind, 1);
        // 16 is the offset from the ship's top-left corner to its centre, where the trail starts.
        EXPECT_EQ(trail->x, ship->prevX + 16.0f);
        EXPECT_EQ(trail->y, ship->prevY + 16.0f);
        EXPECT_FLOAT_EQ(trail->angle, c.angle - 3.0f);
        EXPECT_EQ(trail->imageIndex, world->currentGame->findAsset("particle_trail"));
    }
    resetShip();
    frame(16);
    EXPECT_TRUE(world->emitters.empty()) << "no key, no trail";
}

TEST_F(GameFrame, TheEdgeStopsTheShipButStillTurnsItAndLeavesATrail) {
    frame(16);
    // At x 1072 the camera sits at -172.8, so the right bound is 1280 - 172.8 - 37 = 1070.2.
    resetShip(1072.0f, 360.0f);
    ship->angle = kPi;
    headless.setKey(keyD, true);
    frame(16);
    // The ship starts 1.8 pixels past the bound and is not pulled back to it; the move is refused
    // and x stays exactly as set.
    EXPECT_EQ(ship->x, 1072.0f);
    EXPECT_FLOAT_EQ(ship->angle, 0.0f);
    EXPECT_EQ(world->emitters.size(), 1u);

    // Each axis on its own: down and right slides down along the edge.
    resetShip(1072.0f, 360.0f);
    headless.setKey(keyD, true);
    headless.setKey(keyS, true);
    frame(16);
    EXPECT_EQ(ship->prevX, 1072.0f);
    // The blocked axis does not give its share to the other: y advances at the diagonal 2 per
    // unit, not 3, and the heading stays at 45 degrees.
    EXPECT_FLOAT_EQ(ship->prevY, 360.0f + 2 * 1.6f);
    EXPECT_FLOAT_EQ(ship->angle, kPi / 4);
}

// Counts new bolts frame by frame. Six frames after a volley are 96 ms, not yet past 100; the
// seventh makes 112, so volleys fall on frames 1, 8, 15, 22 and 29.
TEST_F(GameFrame, AHeldMouseButtonFiresAVolleyEverySeventhFrameAt16ms) {
    headless.mouse.x = 0;
    headless.mouse.y = 0;
    headless.mouse.left = true;
    // Clears the lockout so that the first frame can fire.
    world->inputLockout = 0;
    // Bolts stay in the object list for many frames; remembering their addresses lets each count
    // once, in the frame it appears.
    std::set<const GameObject*> seen;
    std::vector<int> volleyFrames;
    for (int i = 1; i <= 30; ++i) {
        frame(16);
        int fresh = 0;
        for (const auto& b : bullets())
            fresh += seen.insert(b.get()).second ? 1 : 0;
        if (fresh > 0) {
            EXPECT_EQ(fresh, 3) << "frame " << i;
            volleyFrames.push_back(i);
        }
    }
    // The first frame whose clock exceeds the last volley's time + 100: 112 ms apart.
    EXPECT_EQ(volleyFrames, (std::vector<int>{1, 8, 15, 22, 29}));
}

TEST_F(GameFrame, AVolleyAimedAtTheShipsCornerFliesRightAtMinusFiveZeroAndFiveDegrees) {
    frame(16);
    resetShip();
    // Taken before the shot, as the fire sound is recognised by the channel's playback having
    // changed.
    const AudioChannel before = world->soundManager->effectsChannel;
    headless.mouse.x = 640;
    headless.mouse.y = 360; // the ship's top-left corner: atan2(0, 0) = 0
    headless.mouse.left = true;
    world->inputLockout = 0;
    frame(16);
    EXPECT_FALSE(samePlayback(before, world->soundManager->effectsChannel)) << "the fire sound";
    // The lockout is a point in time, not a duration, and each volley moves it 100 ms past the
    // current frame.
    EXPECT_EQ(world->inputLockout, world->frameTime + 100);

    const auto shots = bullets();
    ASSERT_EQ(shots.size(), 3u);
    EXPECT_EQ(world->objects.front(), shots[0]) << "bolts go in at the front";
    // Each went in at the front, so the last made (+5 degrees) leads the list.
    const float degrees[] = {5.0f, 0.0f, -5.0f};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(degrees[i]);
        const auto& b = shots[std::size_t(i)];
        // Positive angles lean down the screen: at 5 degrees dirX is about 0.996 and dirY about
        // 0.087.
        EXPECT_NEAR(b->dirX, trig::cos(degrees[i] * kPi / 180), 1e-6);
        EXPECT_NEAR(b->dirY, trig::sin(degrees[i] * kPi / 180), 1e-6);
        // 0.08726646 is 5 degrees in radians, so all three bolts carry about 1.4127, whatever
        // their own direction.
        EXPECT_FLOAT_EQ(b->angle, 1.5f - 0.08726646f) << "all drawn at the first bolt's angle";
        EXPECT_TRUE(b->speed == 10.0f || b->speed == 11.0f || b->speed == 12.0f) << b->speed;
        // The corner at 640, 360 plus 16 gives the centre, and minus 8 gives 648 and 368.
        EXPECT_EQ(b->prevX, 648.0f) << "started at the ship's centre minus 8";
        EXPECT_EQ(b->prevY, 368.0f);
        EXPECT_EQ(b->imageIndex, world->currentGame->findAsset("bullet"));
        EXPECT_EQ(b->deathImageIndex, world->currentGame->findAsset("particle_bullet"));
    }
}

// Stick values are tried on both sides of each dead zone: 7849 and 7850 on the left, 8689 and 8690
// on the right. Movement grows with the deflection, value / 10000 * 4 * 0.25 per axis at most:
// 7850 gives 0.785 per unit, or 1.256 pixels in this frame. Stick up is positive while screen up
// is negative, so the sign of y flips.
TEST_F(GameFrame, TheSticksActOutsideTheirDeadZones) {
    struct Case {
        const char* name;
        int lx, ly, rx, ry;
        float dx, dy;   // expected movement this frame, pixels
        float angle;    // expected heading (1.0 when unchanged)
        float fireDirY; // the middle bolt's dirY; NAN when nothing fires
    };
    const float none = NAN;
    const Case cases[] = {
        {"left at 7849 is inside", 7849, 0, 0, 0, 0.0f, 0.0f, 1.0f, none},
        {"left at -7849 up is inside", 0, -7849, 0, 0, 0.0f, 0.0f, 1.0f, none},
        {"left at 7850 moves", 7850, 0, 0, 0, 0.785f * 1.6f, 0.0f, 0.0f, none},
        {"left fully right", 32767, 0, 0, 0, 3.2767f * 1.6f, 0.0f, 0.0f, none},
        {"left fully up", 0, 32767, 0, 0, 0.0f, -3.2767f * 1.6f, -kPi / 2, none},
        {"right at 8689 is inside", 0, 0, 8689, 0, 0.0f, 0.0f, 1.0f, none},
        {"right down at -8690 fires down", 0, 0, 0, -8690, 0.0f, 0.0f, 1.0f, 1.0f},
        {"right up fires up", 0, 0, 0, 32767, 0.0f, 0.0f, 1.0f, -1.0f},
    };
    headless.controllerConnected = true;
    frame(16);
    ASSERT_TRUE(world->controlInput->controllerWanted);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetShip();
        // Bolts of the previous case would otherwise be counted among this one's.
        world->objects.remove_if([](const std::shared_ptr<GameObject>& o) { return o->type == 1; });
        // The case before may have fired, which locks firing for 100 ms, longer than the 16 ms
        // until this frame.
        world->inputLockout = 0;
        headless.controller.thumbLX = c.lx;
        headless.controller.thumbLY = c.ly;
        headless.controller.thumbRX = c.rx;
        headless.controller.thumbRY = c.ry;
        frame(16);
        EXPECT_FLOAT_EQ(ship->prevX, 640.0f + c.dx);
        EXPECT_FLOAT_EQ(ship->prevY, 360.0f + c.dy);
        EXPECT_FLOAT_EQ(ship->angle, c.angle);
        EXPECT_EQ(world->emitters.size(), c.dx != 0.0f || c.dy != 0.0f ? 1u : 0u);
        const auto shots = bullets();
        // NAN equals nothing, itself included, so the marker has to be tested with isnan.
        if (std::isnan(c.fireDirY)) {
            EXPECT_TRUE(shots.empty());
        } else {
            ASSERT_EQ(shots.size(), 3u);
            // Index 1 is the bolt without the 5 degree spread, so its direction is exactly where
            // the stick points.
            EXPECT_NEAR(shots[1]->dirY, c.fireDirY, 1e-6);
            EXPECT_NEAR(shots[1]->dirX, 0.0f, 1e-6);
        }
    }
}

// Escape pauses whether or not the controller is in use, while Start counts only while
// controllerWanted is set. Pressing both in one frame still ends up paused; the second does not
// undo the first.
TEST_F(GameFrame, EscapeAndStartPauseAndTheFrameRunsToItsEnd) {
    struct Case {
        const char* name;
        bool escape, start, controllerKept;
        bool pauses;
    };
    const Case cases[] = {
        {"Escape", true, false, true, true},
        {"Start", false, true, true, true},
        {"both in one frame", true, true, true, true},
        {"Start after the controller was given up", false, true, false, false},
        {"Escape after the controller was given up", true, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        headless.controllerConnected = true;
        world->controlInput->controllerWanted = c.controllerKept;
        // A case that paused leaves the menu flag set and the music stopped, so both are put back
        // before the next one runs.
        world->inMenu = false;
        world->soundManager->pauseMusic(false);
        headless.setKey(keyEscape, c.escape);
        headless.controller.start = c.start;
        frame(16);
        EXPECT_EQ(world->inMenu, c.pauses);
        EXPECT_EQ(menuAs<PauseMenu>() != nullptr, c.pauses);
        EXPECT_EQ(musicPaused(), c.pauses);
        EXPECT_TRUE(showed("SCORE")) << "the HUD of the pausing frame is still drawn";
        headless.setKey(keyEscape, false);
        headless.controller.start = false;
        // Drops the pause menu, or the case that expects no pause would still find the old one.
        world->currentMenu = nullptr;
    }
}

// Kills the ship directly, without an enemy, and lets the next frame deal with it. The life is
// taken from the mode's count, leaving 2, and the same ship object goes on in place: no menu, no
// move to the centre.
TEST_F(GameFrame, ALostLifeWithLivesLeftRevivesTheShipWhereItWas) {
    frame(16);
    resetShip(500.0f, 300.0f);
    ship->protectionTimer = 0.0f;
    ship->setAlive(false);
    frame(16);
    EXPECT_TRUE(ship->alive);
    EXPECT_FALSE(world->inMenu);
    // The count belongs to the Evolved mode, so the current game has to be cast to it; the cast
    // holds because SetUp started that mode.
    EXPECT_EQ(std::dynamic_pointer_cast<EvolvedGame>(world->currentGame)->lives, 2);
    EXPECT_EQ(ship->prevX, 500.0f);
    EXPECT_EQ(world->objects.front(), ship) << "still in play";
}

TEST_F(GameFrame, TrailsOfAFinishedGameRunOnIntoTheNext) {
    frame(16);
    headless.setKey(keyD, true);
    frames(3);
    // Released before the mode changes, with one trail made for each of the three frames.
    headless.setKey(keyD, false);
    // A copy of the list, so the comparison after startMode shows whether any trail was dropped,
    // added or replaced.
    const auto trails = world->emitters;
    ASSERT_EQ(trails.size(), 3u);
    world->startMode(Mode::Deadline);
    EXPECT_EQ(world->emitters, trails);
    // The objects are cleared at the same moment, so the trails are kept apart from them on
    // purpose.
    EXPECT_TRUE(world->objects.empty());
}

// Goes back through the menus instead of using the fixture's game. The mouse button is already
// down when Space picks the mode, so the first volley comes as soon as the lockout lets it: 12
// frames make 192 ms, still inside the 200, and the 13th makes 208.
TEST_F(GameFrame, TheFirstVolleyAfterChoosingAModeWaitsOutTheMenuLockout) {
    restart();
    frame(16);
    tap(keySpace);
    headless.mouse.left = true;
    headless.setKey(keySpace, true);
    frame(250);
    headless.setKey(keySpace, false);
    ASSERT_FALSE(world->inMenu);
    // Read after the frame that made the choice, so the wait is measured from there.
    const std::uint32_t chosen = headless.clock();
    // Stays at -1 if no bolt appears within 20 frames, or 320 ms, and the final check then fails
    // instead of looping on.
    int firstVolleyAt = -1;
    for (int i = 1; i <= 20 && firstVolleyAt < 0; ++i) {
        frame(16);
        for (const auto& o : world->objects)
            if (o->type == 1)
                firstVolleyAt = int(headless.clock() - chosen);
    }
    EXPECT_EQ(firstVolleyAt, 208) << "the first frame past the selection's 200 ms";
}

} // namespace
