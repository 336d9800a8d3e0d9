// How objects move and animate on their own: straight flight, the chase, the minis' spiral,
// the spawn-in countdown, the ship's protection and the slow frame animation.
#include "numeric/Trig.h"
#include "objects/Bullet.h"
#include "objects/Enemy.h"
#include "objects/EnemyBlue.h"
#include "objects/EnemyPurple.h"
#include "objects/Player.h"
#include "support/KitFixture.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {
// Adds nothing to the kit, but gives these tests their own suite and access to the headless clock
// that drives the animation checks.
class Motion : public KitFixture {};

// The chasers aim at the target's corner, so the coordinates given here are the exact point they
// head for.
std::shared_ptr<GameObject> targetAt(float x, float y) {
    return std::make_shared<Player>(x, y);
}
} // namespace

// The distance is speed * step, with a step of 1 standing for 10 ms: speed 10 over 16 ms gives 10
// * 1.6 = 16 pixels, from 200 up to 184.
TEST_F(Motion, BulletFliesSpeedTimesStepAlongItsDirection) {
    struct Case {
        std::string name;
        float dirX, dirY, speed, dt, expectX, expectY;
    };
    const std::vector<Case> cases = {
        {"speed 11, one 10 ms step", 1, 0, 11, 1, 111, 200},
        {"speed 10 upward, 16 ms", 0, -1, 10, 1.6f, 100, 184},
        {"speed 12 left, half a step", -1, 0, 12, 0.5f, 94, 200},
        {"no time passed", 1, 0, 11, 0, 100, 200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bullet b(100, 200, c.dirX, c.dirY, c.speed, 0.0f);
        b.update(c.dt);
        EXPECT_FLOAT_EQ(c.expectX, b.x);
        EXPECT_FLOAT_EQ(c.expectY, b.y);
        // The previous position is the one before the step, even when no time passed and the two
        // are equal.
        EXPECT_EQ(100.0f, b.prevX);
        EXPECT_EQ(200.0f, b.prevY);
    }
}

// Five updates at speed 10 give 5 * 10 * 0.6 = 30 and 5 * 10 * 0.8 = 40.
TEST_F(Motion, BulletKeepsItsDirectionAndNeverAnimates) {
    // The angle of 2 does not match the direction (0.6, 0.8), so a bullet that moved by its angle
    // would miss the expected spot.
    Bullet b(0, 0, 0.6f, 0.8f, 10, 2.0f);
    // With three frames and 2500 ms between updates, an object that animates would change its
    // frame, so the 0 expected below is a real check.
    b.frameCount = 3;
    for (int i = 0; i < 5; ++i) {
        headless.advance(2500);
        b.update(1.0f);
    }
    EXPECT_FLOAT_EQ(30.0f, b.x);
    EXPECT_FLOAT_EQ(40.0f, b.y);
    EXPECT_EQ(0.6f, b.dirX);
    EXPECT_EQ(0.8f, b.dirY);
    EXPECT_EQ(0, b.frame);
}

// A chaser takes the angle from its corner to the target's and moves 2 * step along it. It does
// not slow down or stop on arrival: on the same corner the angle is 0 and it still goes 2 * 1.5 =
// 3 pixels to the right.
TEST_F(Motion, ChasersHeadStraightForTheTargetsCorner) {
    struct Case {
        std::string name;
        float targetX, targetY, dt;
        float expectX, expectY, expectAngle;
    };
    const float halfPi = trig::atan2(1.0f, 0.0f);
    const std::vector<Case> cases = {
        {"target on the same corner: atan2(0, 0) = 0, moves right", 100, 100, 1.5f, 103, 100, 0.0f},
        {"target straight below", 100, 400, 1, 100, 102, halfPi},
        {"target to the left", -50, 100, 2, 96, 100, trig::atan2(0.0f, -150.0f)},
        {"target up and right at 45 degrees", 200, 0, 1, 100 + trig::cos(trig::atan2(-100.0f, 100.0f)) * 2,
         100 + trig::sin(trig::atan2(-100.0f, 100.0f)) * 2, trig::atan2(-100.0f, 100.0f)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both types share one chase rule and must give identical results.
        for (int type : {5, 2}) {
            SCOPED_TRACE("type " + std::to_string(type));
            Enemy e(32, 32, 100, 100, type, 0, 0);
            // The arena is null here, so the chase has to work without one, unlike the shuttle's
            // edge test.
            e.updateAI(targetAt(c.targetX, c.targetY), c.dt, nullptr);
            EXPECT_FLOAT_EQ(c.expectX, e.x);
            EXPECT_FLOAT_EQ(c.expectY, e.y);
            EXPECT_FLOAT_EQ(c.expectAngle, e.angle);
            EXPECT_EQ(100.0f, e.prevX);
            EXPECT_EQ(100.0f, e.prevY);
        }
    }
}

// The circling term is `speed` pixels per frame whatever the step; only the drift scales with it.
TEST_F(Motion, MiniCirclesAFixedDistancePerFrameAndDriftsWithTheStep) {
    struct Case {
        std::string name;
        // The expected x is 100 + 2 + 0.5 * step, so a step of 4 gives 104 and a step of 0 still
        // gives 102.
        float dt, expectX;
    };
    // Target far to the right (heading 0); the phase starts at -dt / 10 so it reaches 0 and the
    // circling term is exactly (2, 0).
    const std::vector<Case> cases = {
        {"10 ms: 2 circling + 0.5 drift", 1, 102.5f},
        {"40 ms: still 2 circling + 2 drift", 4, 104},
        {"no time: circling alone", 0, 102},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Enemy mini(8, 8, 100, 100, 3, 0, 0);
        // The phase advances before it is used: for a step of 1 it goes from -0.1 to 0, where the
        // cosine is 1 and the sine 0.
        mini.angle = -(c.dt / 10);
        mini.updateAI(targetAt(1000, 100), c.dt, nullptr);
        EXPECT_EQ(0.0f, mini.angle);
        EXPECT_FLOAT_EQ(c.expectX, mini.x);
        EXPECT_FLOAT_EQ(100.0f, mini.y);
    }
}

// The target shares the mini's corner, so the drift heading is 0 and its 0.5 pixels go wholly into
// x. The y value then shows the circling term alone, at the phase already advanced to 0.1.
TEST_F(Motion, MiniPhaseAdvancesATenthOfARadianPer10Ms) {
    Enemy mini(8, 8, 100, 100, 3, 0, 0);
    mini.updateAI(targetAt(100, 100), 1.0f, nullptr);
    EXPECT_FLOAT_EQ(0.1f, mini.angle);
    EXPECT_FLOAT_EQ(100 + trig::cos(0.1f) * 2 + 0.5f, mini.x);
    EXPECT_FLOAT_EQ(100 + trig::sin(0.1f) * 2, mini.y);
}

// A step of 1 takes 10 ms off the initial 500, even though these types have no rule that moves
// them.
TEST_F(Motion, EnemiesWithoutAMovementRuleStayPut) {
    for (int type : {4, 6, 7}) {
        SCOPED_TRACE("type " + std::to_string(type));
        Enemy e(32, 32, 100, 100, type, 0, 0);
        e.updateAI(targetAt(500, 500), 1.0f, nullptr);
        EXPECT_EQ(100.0f, e.x);
        EXPECT_EQ(100.0f, e.y);
        EXPECT_EQ(490.0f, e.spawnTimer) << "the countdown runs for every type";
    }
}

// Spawning means a timer strictly above zero. The countdown may overshoot, so the test must not
// expect it to stop at exactly 0.
TEST_F(Motion, SpawnInCountsDownAndEndsAtZero) {
    struct Case {
        std::string name;
        float timer;
        bool spawning;
    };
    const std::vector<Case> cases = {
        {"0.1 ms left", 0.1f, true}, {"exactly 0", 0.0f, false}, {"overshot below 0", -5.0f, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EnemyBlue e(0, 0, 0, 0);
        e.spawnTimer = c.timer;
        EXPECT_EQ(c.spawning, e.isSpawning());
    }

    EnemyPurple e(100, 100, 0, 0);
    EXPECT_TRUE(e.isSpawning());
    auto target = targetAt(600, 100);
    // A step of 30 is 300 ms, so the timer goes from 500 to 200 and on the next call to -100. The
    // target is level and to the right, so x grows by 2 * 30 = 60.
    e.updateAI(target, 30.0f, nullptr);
    EXPECT_EQ(200.0f, e.spawnTimer);
    EXPECT_EQ(160.0f, e.x) << "it moves while still spawning in";
    e.updateAI(target, 30.0f, nullptr);
    EXPECT_EQ(-100.0f, e.spawnTimer);
    EXPECT_FALSE(e.isSpawning());
    e.updateAI(target, 30.0f, nullptr);
    EXPECT_EQ(-100.0f, e.spawnTimer) << "the countdown stops once it is over";
}

// While the timer is above zero, setAlive(false) leaves the ship alive, so callers must look at
// the flag and not assume the ship died.
TEST_F(Motion, ShipProtectionWearsOffWithPlayTime) {
    Player p(640, 360);
    EXPECT_EQ(3000.0f, p.protectionTimer);
    p.setAlive(false);
    EXPECT_TRUE(p.alive) << "protected from the start";

    p.protectionTimer = 100.0f;
    // 150 ms are taken off a remaining 100, which leaves -50 rather than a value clamped to 0.
    p.update(15.0f);
    EXPECT_EQ(-50.0f, p.protectionTimer);
    p.update(15.0f);
    EXPECT_EQ(-50.0f, p.protectionTimer) << "no further countdown once over";
    EXPECT_TRUE(p.setAlive(false));
    EXPECT_FALSE(p.alive);
    EXPECT_TRUE(p.setAlive(true));
    EXPECT_TRUE(p.alive) << "a lost life restores the ship without new protection";
}

// The setters succeed and the stored width changes, yet the getters keep answering 32. Code that
// needs the ship's real box has to use the getters.
TEST_F(Motion, ShipBoxIsAlways32) {
    Player p(0, 0);
    EXPECT_TRUE(p.setWidth(10));
    EXPECT_TRUE(p.setHeight(50));
    EXPECT_EQ(10, p.width);
    EXPECT_EQ(32, p.getWidth());
    EXPECT_EQ(32, p.getHeight());
}

TEST_F(Motion, FrameAdvancesOnlyWhenMoreThan2000MsHavePassed) {
    // The clock is set before the object is built because construction stamps it as the time of
    // the last frame change.
    headless.setClock(1000);
    GameObject animated(4, 4, 0, 0, 0, 0, 0, 0, 2);
    animated.frameCount = 3;
    Player still(0, 0); // frameCount 0: always frame 0
    struct Step {
        std::uint32_t clock;
        int frame;
    };
    // Each change restamps the clock, so the next needs more than 2000 ms from that change.
    const std::vector<Step> steps = {{3000, 0}, {3001, 1}, {5001, 1}, {5002, 2}, {9000, 0}, {11001, 1}};
    // 3000 is exactly 2000 ms after the start and changes nothing; 3001 does. At 9000 nearly 4000
    // ms have passed since 5002, yet the frame moves on by just one, wrapping from 2 to 0.
    for (const auto& s : steps) {
        SCOPED_TRACE("clock " + std::to_string(s.clock));
        headless.setClock(s.clock);
        animated.update(1.6f);
        still.update(1.6f);
        EXPECT_EQ(s.frame, animated.frame);
        EXPECT_EQ(0, still.frame);
    }
}

// Every object is built at (1, 2) so that one loop can check the shared defaults.
TEST_F(Motion, ConstructionDefaults) {
    headless.setClock(4321);
    struct Case {
        std::string name;
        std::shared_ptr<GameObject> object;
        // One width serves for both dimensions, since these kinds are square.
        int width, type, team;
        float speed;
    };
    const std::vector<Case> cases = {
        {"player", std::make_shared<Player>(1, 2), 32, 0, 0, 0},
        {"bullet", std::make_shared<Bullet>(1, 2, 1, 0, 11, 0), 16, 1, 0, 11},
        {"purple", std::make_shared<EnemyPurple>(1, 2, 7, 8), 32, 2, 2, 2},
        {"mini", std::make_shared<Enemy>(8, 8, 1, 2, 3, 7, 8), 8, 3, 2, 2},
        {"blue", std::make_shared<EnemyBlue>(1, 2, 7, 8), 32, 5, 2, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const GameObject& o = *c.object;
        EXPECT_EQ(c.width, o.width);
        EXPECT_EQ(c.width, o.height);
        EXPECT_EQ(c.type, o.type);
        EXPECT_EQ(c.team, o.team);
        EXPECT_EQ(c.speed, o.speed);
        EXPECT_EQ(1.0f, o.x);
        EXPECT_EQ(2.0f, o.y);
        EXPECT_EQ(4321u, o.lastFrameTime);
        EXPECT_EQ(20.0f, o.radius);
        // The square is stored beside the radius, so code that changes one has to change the other
        // to keep them in step.
        EXPECT_EQ(400.0f, o.radiusSquared);
        EXPECT_TRUE(o.alive);
        EXPECT_EQ(0, o.frame);
        EXPECT_EQ(0, o.frameCount);
        // Of the kinds listed, those on team 2 take their image and death image as constructor
        // arguments; the ship and the bullet are given none here.
        if (c.team == 2) {
            EXPECT_EQ(7, o.imageIndex);
            EXPECT_EQ(8, o.deathImageIndex);
        }
    }
}
