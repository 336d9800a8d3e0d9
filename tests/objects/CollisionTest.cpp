// The collision rule between two objects, and the way the World's all-pairs pass applies it.
#include "objects/Bullet.h"
#include "objects/Enemy.h"
#include "objects/EnemyBlue.h"
#include "objects/EnemyOrange.h"
#include "objects/EnemyPurple.h"
#include "objects/Player.h"
#include "support/KitFixture.h"

#include <functional>
#include <list>
#include <memory>
#include <string>
#include <vector>

namespace {
using Make = std::function<std::shared_ptr<GameObject>(float x, float y)>;

// These builders share one signature so that the table can hold them as Make. This one leaves the
// spawn timer as the constructor set it, which is enough for cases where only the distance between
// two blues matters.
std::shared_ptr<GameObject> blue(float x, float y) {
    return std::make_shared<EnemyBlue>(x, y, 0, 0);
}
std::shared_ptr<GameObject> purple(float x, float y) {
    return std::make_shared<EnemyPurple>(x, y, 0, 0);
}
std::shared_ptr<GameObject> orange(float x, float y) {
    return std::make_shared<EnemyOrange>(x, y, 0, 0);
}
std::shared_ptr<GameObject> mini(float x, float y) {
    return std::make_shared<Enemy>(8, 8, x, y, 3, 0, 0);
}
// The touching cases in the table show a bullet box 16 pixels wide and a blue one 32 wide.
std::shared_ptr<GameObject> bullet(float x, float y) {
    return std::make_shared<Bullet>(x, y, 1.0f, 0.0f, 10.0f, 0.0f);
}

// Enemies past their spawn-in and a ship past its protection, unless a case says otherwise.
std::shared_ptr<GameObject> activeBlue(float x, float y) {
    auto e = std::make_shared<EnemyBlue>(x, y, 0, 0);
    e->spawnTimer = 0.0f;
    return e;
}
std::shared_ptr<GameObject> spawningBlue(float x, float y) {
    auto e = std::make_shared<EnemyBlue>(x, y, 0, 0);
    // A small remainder is enough for the enemy to count as still spawning.
    e->spawnTimer = 0.1f;
    return e;
}
std::shared_ptr<GameObject> shipWithProtection(float x, float y, float protection) {
    auto p = std::make_shared<Player>(x, y);
    // Overrides what the constructor set, so a case states its protection outright: 0 for none,
    // 0.5 for the last moment of it.
    p->protectionTimer = protection;
    return p;
}
std::shared_ptr<GameObject> ship(float x, float y) {
    return shipWithProtection(x, y, 0.0f);
}
std::shared_ptr<GameObject> protectedShip(float x, float y) {
    return shipWithProtection(x, y, 0.5f);
}

// One call of a->collide(b) and what it should leave behind. In the table, result is true exactly
// when at least one of the two dies; a step back alone returns false.
struct PairCase {
    std::string name;
    Make makeA;
    float ax, ay;
    Make makeB;
    float bx, by;
    bool result;
    bool aAlive, bAlive;
    bool aMovedBack; // A returned to its prevX, prevY (set 5 pixels up-left of it)
};

class Collision : public KitFixture {};
} // namespace

TEST_F(Collision, PairTable) {
    // Blues and purples keep apart from their own kind when the squared distance is under 400: 12
    // and 15 give 144 + 225 = 369, too close, while 12 and 16 give 400, which is allowed. Other
    // pairs go by box overlap, where sharing an edge does not count: a bullet at 84 ends at 100,
    // just where the blue begins, and at 85 it overlaps by one pixel. Several pairs appear in both
    // orders, because either object may be the one whose collide is called.
    const std::vector<PairCase> cases = {
        {"two blues 19 apart: A steps back", blue, 100, 100, blue, 119, 100, false, true, true, true},
        {"two blues exactly 20 apart: nothing", blue, 100, 100, blue, 120, 100, false, true, true, false},
        {"two blues 12,15 apart (369 < 400): A steps back", blue, 100, 100, blue, 112, 115, false, true, true,
         true},
        {"two blues 12,16 apart (400): nothing", blue, 100, 100, blue, 112, 116, false, true, true, false},
        {"two purples on one spot: A steps back", purple, 50, 50, purple, 50, 50, false, true, true, true},
        {"two bullets overlap freely", bullet, 100, 100, bullet, 101, 100, false, true, true, false},
        {"two minis overlap freely", mini, 100, 100, mini, 102, 102, false, true, true, false},
        {"two oranges overlap freely", orange, 100, 100, orange, 110, 100, false, true, true, false},
        {"bullet and blue only touching on x", bullet, 84, 100, activeBlue, 100, 100, false, true, true,
         false},
        {"bullet and blue only touching on y", bullet, 100, 84, activeBlue, 100, 100, false, true, true,
         false},
        {"blue and bullet only touching (blue on the left)", activeBlue, 100, 100, bullet, 132, 100, false,
         true, true, false},
        {"bullet overlapping blue by one pixel", bullet, 85, 100, activeBlue, 100, 100, true, false, false,
         false},
        {"bullet destroys a spawning enemy", bullet, 100, 100, spawningBlue, 100, 100, true, false, false,
         false},
        {"ship and spawning enemy: neither harmed", ship, 100, 100, spawningBlue, 110, 110, false, true, true,
         false},
        {"spawning enemy and ship: neither harmed", spawningBlue, 110, 110, ship, 100, 100, false, true, true,
         false},
        {"ship and active enemy: both die", ship, 100, 100, activeBlue, 110, 110, true, false, false, false},
        {"active enemy and ship: both die", activeBlue, 110, 110, ship, 100, 100, true, false, false, false},
        {"protected ship (0.5 ms): enemy dies, ship lives", protectedShip, 100, 100, activeBlue, 110, 110,
         true, true, false, false},
        {"enemy against protected ship: enemy dies, ship lives", activeBlue, 110, 110, protectedShip, 100,
         100, true, false, true, false},
        {"bullet through the ship: same team", bullet, 100, 100, ship, 100, 100, false, true, true, false},
        {"blue and purple overlapping: same team", activeBlue, 100, 100, purple, 110, 110, false, true, true,
         false},
        {"mini and orange overlapping: same team", mini, 100, 100, orange, 100, 100, false, true, true,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto a = c.makeA(c.ax, c.ay);
        auto b = c.makeB(c.bx, c.by);
        // The previous position differs from the current one on both axes, so a step back shows: A
        // at 100 would return to 95. B gets one too, so that a wrong move of B would be caught.
        a->prevX = c.ax - 5;
        a->prevY = c.ay - 5;
        b->prevX = c.bx - 5;
        b->prevY = c.by - 5;

        // This call changes both objects, so it has to come before the checks on their state.
        EXPECT_EQ(c.result, a->collide(b));
        EXPECT_EQ(c.aAlive, a->alive);
        EXPECT_EQ(c.bAlive, b->alive);
        EXPECT_EQ(c.aMovedBack ? c.ax - 5 : c.ax, a->x);
        EXPECT_EQ(c.aMovedBack ? c.ay - 5 : c.ay, a->y);
        EXPECT_EQ(c.bx, b->x) << "B is never moved";
        EXPECT_EQ(c.by, b->y);
    }
}

// The World's pass: every ordered pair, front to back, whatever an object's alive flag says.
namespace {
// Each pair meets twice, once from each side, and pointer comparison keeps an object from meeting
// itself. Dead objects stay in the list and go on colliding until the pass ends.
void collisionPass(std::list<std::shared_ptr<GameObject>>& objects) {
    for (auto& o : objects)
        for (auto& p : objects)
            if (o != p)
                o->collide(p);
}
} // namespace

// The shot kills the first enemy and dies with it, but it still meets the second in the same turn
// and destroys that one too. The two enemies are on the same team and do not affect each other.
TEST_F(Collision, OneBulletThroughTwoEnemiesDestroysAllThree) {
    auto shot = bullet(100, 100);
    auto first = activeBlue(90, 95);
    // Its spawn timer is left as constructed, which makes no difference here: a bullet destroys an
    // enemy whether or not it is still spawning.
    auto second = std::make_shared<EnemyPurple>(105, 105, 0, 0);
    std::list<std::shared_ptr<GameObject>> objects = {shot, first, second};
    collisionPass(objects);
    EXPECT_FALSE(shot->alive);
    EXPECT_FALSE(first->alive);
    EXPECT_FALSE(second->alive);
}

// Each blue steps back in its own turn, and the second measures against where the first ended up.
TEST_F(Collision, TwoBluesInOnePassStepBackEachInItsOwnTurn) {
    struct Case {
        std::string name;
        float firstPrevX, secondX, secondPrevX;
        bool secondMovesBack;
    };
    // In the first case A moves to 99, and B at 110 finds 11 * 11 = 121, under 400, so it steps
    // back to 111. In the second A moves to 95, and B at 119 finds 24 * 24 = 576, so it stays.
    const std::vector<Case> cases = {
        {"first steps back to 99, the second at 110 is still 11 away", 99, 110, 111, true},
        {"first steps back to 95, the second at 119 is 24 away", 95, 119, 130, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto a = blue(100, 100);
        auto b = blue(c.secondX, 100);
        a->prevX = c.firstPrevX;
        // Same as the current y, so a step back moves the blues along x only and the distances
        // stay simple.
        a->prevY = 100;
        b->prevX = c.secondPrevX;
        b->prevY = 100;
        std::list<std::shared_ptr<GameObject>> objects = {a, b};
        // There is a single pass, so A is not checked again after B has moved. The first case ends
        // with the two at 99 and 111, still closer than 20.
        collisionPass(objects);
        // A steps back in both cases, since it starts 10 or 19 away from B, which has not moved
        // yet.
        EXPECT_EQ(c.firstPrevX, a->x);
        EXPECT_EQ(c.secondMovesBack ? c.secondPrevX : c.secondX, b->x);
    }
}
