// The orange shuttle: its heading, its step along one axis and its turn at the arena's edges.
#include "objects/EnemyOrange.h"
#include "numeric/Trig.h"
#include "objects/Player.h"
#include "render/Draw.h"
#include "support/KitFixture.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {
// Gives each test an arena with the camera at the origin and a target at (640, 360). The shuttle
// is handed that target but must not steer by it.
class Orange : public KitFixture {
  protected:
    void SetUp() override {
        KitFixture::SetUp(); // Draw opens its screen through the kit
        arena = std::make_shared<Draw>(nullptr);
        target = std::make_shared<Player>(640, 360);
    }
    std::shared_ptr<Draw> arena; // 1280 x 720 at the camera
    std::shared_ptr<GameObject> target;
};
} // namespace

// A step is taken when the 32-pixel box would still lie strictly inside the edge afterwards. From
// x = 1245.5 it would end at 1245.5 + 2 + 32 = 1279.5, so it moves; from 1246 it would end at
// exactly 1280, so it turns.
TEST_F(Orange, StepsOrTurnsAtTheEdge) {
    struct Case {
        std::string name;
        float cameraX, cameraY;
        float x, y, dirX, dirY;
        bool moves;
    };
    // Speed 2 and a 10 ms step: a step of 2 pixels.
    const std::vector<Case> cases = {
        {"right edge 1 px away: turns", 0, 0, 1247, 300, 1, 0, false},
        {"right edge exactly reached: turns (strict)", 0, 0, 1246, 300, 1, 0, false},
        {"right edge 2 px away: moves", 0, 0, 1245.5f, 300, 1, 0, true},
        {"left edge would be crossed: turns", 0, 0, 1, 300, -1, 0, false},
        {"left edge exactly reached: turns (strict)", 0, 0, 2, 300, -1, 0, false},
        {"left edge stays ahead: moves", 0, 0, 2.5f, 300, -1, 0, true},
        {"bottom edge 1 px away: turns", 0, 0, 300, 687, 0, 1, false},
        {"top edge would be crossed: turns", 0, 0, 300, 1, 0, -1, false},
        {"camera moved right: right edge at 1480", 200, 0, 1447, 300, 1, 0, false},
        {"camera moved right: room before 1480", 200, 0, 1440, 300, 1, 0, true},
        {"camera moved down: bottom edge at 770", 0, 50, 300, 737, 0, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        arena->cameraX = c.cameraX;
        arena->cameraY = c.cameraY;
        EnemyOrange e(c.x, c.y, 0, 0);
        // The direction is set by hand so that the case does not rest on what the constructor
        // chose.
        e.dirX = c.dirX;
        e.dirY = c.dirY;
        // No case starts at -1, so a previous position that was left alone can be told from one
        // that was written.
        e.prevX = -1;
        e.prevY = -1;
        e.updateAI(target, 1.0f, arena);
        if (c.moves) {
            EXPECT_EQ(c.x + 2 * c.dirX, e.x);
            EXPECT_EQ(c.y + 2 * c.dirY, e.y);
            EXPECT_EQ(c.dirX, e.dirX);
            EXPECT_EQ(c.dirY, e.dirY);
        } else {
            EXPECT_EQ(c.x, e.x) << "no move in the frame it turns";
            EXPECT_EQ(c.y, e.y);
            // A turn negates the axis in motion and leaves the other at zero.
            EXPECT_EQ(c.dirX != 0 ? -c.dirX : 0.0f, e.dirX);
            EXPECT_EQ(c.dirY != 0 ? -c.dirY : 0.0f, e.dirY);
        }
        // Checked for horizontal turns alone; the vertical cases make no claim about prevX.
        if (c.dirX != 0 && !c.moves) {
            EXPECT_EQ(-1.0f, e.prevX) << "prevX untouched by a turn";
        }
    }
}

// The first update would end at 1247 + 2 + 32 = 1281, so it spends the frame on turning. The
// second goes from 1247 to 1245 and records 1247 as the previous position.
TEST_F(Orange, TurnsOneFrameAndMovesBackTheNext) {
    EnemyOrange e(1247, 300, 0, 0);
    e.dirX = 1;
    e.updateAI(target, 1.0f, arena);
    EXPECT_EQ(1247.0f, e.x);
    EXPECT_EQ(-1.0f, e.dirX);
    EXPECT_EQ(0.0f, e.angle) << "heading read before the turn";
    e.updateAI(target, 1.0f, arena);
    EXPECT_EQ(1245.0f, e.x);
    EXPECT_EQ(1247.0f, e.prevX);
    EXPECT_FLOAT_EQ(trig::atan2(0.0f, -10.0f), e.angle);
}

// From (300, 300) the target lies about 10 degrees below the horizontal, which matches none of the
// four expected headings, so aiming at it would fail every case.
TEST_F(Orange, HeadingFollowsItsOwnDirectionNotTheTarget) {
    struct Case {
        std::string name;
        float dirX, dirY, angle;
    };
    const std::vector<Case> cases = {
        {"right", 1, 0, 0.0f},
        {"left", -1, 0, trig::atan2(0.0f, -10.0f)},
        {"down", 0, 1, trig::atan2(10.0f, 0.0f)},
        {"up", 0, -1, trig::atan2(-10.0f, 0.0f)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Far enough from all edges that the shuttle moves in every case and no turn is involved.
        EnemyOrange e(300, 300, 0, 0);
        e.dirX = c.dirX;
        e.dirY = c.dirY;
        e.updateAI(target, 1.0f, arena);
        EXPECT_FLOAT_EQ(c.angle, e.angle);
    }
}

// Each frame covers 2 * 1.6 = 3.2 pixels, so 1000 frames allow about 3200 pixels of travel against
// a run of 688 between the edges. That is enough for several turns.
TEST_F(Orange, VerticalShuttleNeverChangesX) {
    EnemyOrange e(123.5f, 600, 0, 0);
    e.dirY = 1;
    int turns = 0;
    // A turn is counted when the direction differs from the one after the previous frame.
    float lastDirY = e.dirY;
    for (int frame = 0; frame < 1000; ++frame) {
        e.updateAI(target, 1.6f, arena);
        EXPECT_EQ(123.5f, e.x);
        if (e.dirY != lastDirY)
            ++turns;
        lastDirY = e.dirY;
        // Stops at the first frame outside the arena, since a shuttle that got out would otherwise
        // repeat the failure for the remaining frames.
        ASSERT_GE(e.y, 0.0f);
        ASSERT_LE(e.y, 720.0f - 32.0f);
    }
    EXPECT_GE(turns, 2) << "it bounced off the bottom and the top";
    EXPECT_EQ(0.0f, e.dirX);
    EXPECT_FALSE(e.isSpawning()) << "its spawn-in ran down meanwhile";
}
