// The object pass through the collision grid against the every-pair pass: crowded random scenes
// run frame by frame both ways from identical copies must leave every object, the warp grid and
// the screen bit for bit the same.
#include "numeric/Trig.h"
#include "shell/WorldFixture.h"

#include "modes/GameState.h"
#include "numeric/Random.h"
#include "objects/Bullet.h"
#include "objects/EnemyBlue.h"
#include "objects/EnemyOrange.h"
#include "objects/EnemyPurple.h"
#include "objects/ObjectPass.h"
#include "objects/Player.h"
#include "render/Draw.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

std::uint32_t bitsOf(float v) {
    std::uint32_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

// What a frame leaves behind, compared bit for bit.
struct Snapshot {
    std::vector<std::uint32_t> objects; // x, y, prevX, prevY bits and alive, per list position
    std::vector<std::uint32_t> grid;    // x, y bits per point
    std::uint64_t screenHash = 0;
};

struct Scene {
    const char* name;
    std::uint32_t seed;
    int count;
    bool oddities;  // non-finite and far-out corners, outsized boxes and radii
    bool duplicate; // one object at two list positions
};

// Frames with their time step and camera movement: still, slow, a leap, a stall, a huge step.
struct FrameStep {
    float delta, camDX, camDY;
};
const FrameStep kFrames[] = {
    {1.6f, 0.0f, 0.0f},  {1.6f, 3.25f, -1.5f}, {0.1f, 0.0f, 0.0f},        {10.0f, -150.0f, 40.0f},
    {1.6f, 0.5f, 0.25f}, {0.0f, 0.0f, 0.0f},   {100.0f, 400.0f, -260.0f}, {2.4f, -7.0f, 11.0f},
};

class ObjectPassOracle : public WorldFixture {
  protected:
    void SetUp() override {
        WorldFixture::SetUp();
        play(Mode::Evolved);
        restGrid = world->draw->gridPoints;
    }

    std::uint32_t seed = 1;
    int next(int range) {
        seed = seed * 1664525u + 1013904223u;
        return int((seed >> 8) % std::uint32_t(range));
    }
    float within(float low, float high) { return low + (high - low) * float(next(100001)) / 100000.0f; }

    // Everything the list holds, built the same way for every seed: clusters where boxes overlap
    // and chasers of one kind sit within 20 pixels, a scatter over the arena and beyond it, bullets
    // flying through the groups, spawning and dead enemies and the ship.
    ObjectList makeScene(const Scene& scene, std::shared_ptr<Player>& ship) {
        seed = scene.seed;
        GameState& game = *world->currentGame;
        ObjectList list;
        ship = std::make_shared<Player>(within(500, 700), within(300, 400));
        ship->protectionTimer = next(2) ? 0.0f : 40.0f; // protected or not; runs out after a few frames
        ship->imageIndex = game.findAsset("vyx");
        list.push_back(ship);
        float clusterX = 0, clusterY = 0;
        for (int i = 1; i < scene.count; ++i) {
            if (i % 25 == 1) {
                clusterX = within(-100, 1380);
                clusterY = within(-100, 820);
            }
            const bool inCluster = next(3) != 0;
            const float x = inCluster ? clusterX + within(-24, 24) : within(-200, 1480);
            const float y = inCluster ? clusterY + within(-24, 24) : within(-200, 920);
            std::shared_ptr<GameObject> o;
            switch (next(9)) {
            case 0:
                o = std::make_shared<EnemyBlue>(x, y, game.findAsset("enemy_blue"), 0);
                break;
            case 1:
                o = std::make_shared<EnemyPurple>(x, y, game.findAsset("enemy_purple"), 0);
                break;
            case 2: {
                auto orange = std::make_shared<EnemyOrange>(x, y, game.findAsset("enemy_orange"), 0);
                orange->dirX = float(next(3) - 1);
                orange->dirY = orange->dirX == 0.0f ? 1.0f : 0.0f;
                o = orange;
                break;
            }
            case 3:
                o = std::make_shared<Enemy>(8, 8, x, y, 3, game.findAsset("enemy_purple_mini"), 0);
                break;
            case 4:
            case 5: {
                const float heading = within(-3.2f, 3.2f);
                o = std::make_shared<Bullet>(x, y, trig::cos(heading), trig::sin(heading), within(0, 40),
                                             heading);
                o->imageIndex = game.findAsset("bullet");
                break;
            }
            case 6:
                o = std::make_shared<GameObject>(next(120) + 1, next(120) + 1, x, y, 0, 0, 0, 0, 2 + next(5));
                break;
            case 7:
                o = std::make_shared<GameObject>(32, 32, x, y, 0, 0, 0, 0, 0);
                break; // a second ship
            default:
                o = std::make_shared<Enemy>(32, 32, x, y, 5, game.findAsset("enemy_blue"), 0);
                break;
            }
            if (auto e = std::dynamic_pointer_cast<Enemy>(o))
                e->spawnTimer = next(3) == 0 ? within(1, 300) : 0.0f;
            if (next(12) == 0)
                o->alive = false;
            list.push_back(o);
        }
        if (scene.oddities)
            addOddities(list);
        if (scene.duplicate)
            list.push_back(*std::next(list.begin(), scene.count / 2));
        return list;
    }

    void addOddities(ObjectList& list) {
        const float nan = std::numeric_limits<float>::quiet_NaN(),
                    inf = std::numeric_limits<float>::infinity();
        auto at = [&](float x, float y, int w, int h, int type) {
            auto o = std::make_shared<GameObject>(w, h, x, y, 0, 0, 0, 0, type);
            list.insert(std::next(list.begin(), next(int(list.size()))), o);
            return o;
        };
        at(nan, 300, 32, 32, 5);
        at(400, inf, 32, 32, 2);
        at(-inf, -inf, 32, 32, 1);
        at(2e9f, 2e9f, 32, 32, 5);
        at(2e9f + 256.0f, 2e9f, 32, 32, 5); // far out, yet within reach of the one above
        at(2e9f + 8.0f, 2e9f, 32, 32, 2);
        at(300, 300, 1 << 21, 1 << 21, 2); // covers everything near the origin
        at(900, 500, 1 << 21, 4, 6);
        at(640, 360, 400, 300, 5); // wider than the usual cell
        at(700, 400, 64, 64, 2)->radiusSquared =
            250000.0f; // steps back from anything of its kind within 500 px
        at(120, 120, 16, 16, 1)->radiusSquared = nan;
        at(-5000, 300, -40, 50, 5); // a negative width never overlaps
    }

    Snapshot snapshot(const ObjectList& list) const {
        Snapshot s;
        for (const auto& o : list)
            for (std::uint32_t v :
                 {bitsOf(o->x), bitsOf(o->y), bitsOf(o->prevX), bitsOf(o->prevY), std::uint32_t(o->alive)})
                s.objects.push_back(v);
        for (const GridPoint& p : world->draw->gridPoints) {
            s.grid.push_back(bitsOf(p.x));
            s.grid.push_back(bitsOf(p.y));
        }
        std::uint64_t h = 1469598103934665603ull;
        for (std::uint8_t b : headless.screen)
            h = (h ^ b) * 1099511628211ull;
        s.screenHash = h;
        return s;
    }

    // The scene from scratch, every frame as the game runs it: camera, relaxed grid, cleared
    // screen, then the pass.
    std::vector<Snapshot> run(const Scene& scene, bool plain) {
        std::shared_ptr<Player> ship;
        ObjectList list = makeScene(scene, ship);
        Draw& draw = *world->draw;
        draw.gridPoints = restGrid;
        draw.cameraX = draw.previousCameraX = 0.0f;
        draw.cameraY = draw.previousCameraY = 0.0f;
        headless.setClock(5000);
        std::vector<Snapshot> frames;
        for (const FrameStep& f : kFrames) {
            headless.advance(std::uint32_t(f.delta * 10) + 700); // past the 2 s animation step now and then
            draw.previousCameraX = draw.cameraX;
            draw.previousCameraY = draw.cameraY;
            draw.cameraX += f.camDX;
            draw.cameraY += f.camDY;
            draw.clear();
            draw.relaxGrid(f.delta);
            ObjectPassStep step;
            step.camDX = draw.cameraX - draw.previousCameraX;
            step.camDY = draw.cameraY - draw.previousCameraY;
            step.delta = f.delta;
            step.target = ship;
            step.draw = world->draw;
            if (plain)
                objectPassPlain(list, step);
            else
                objectPassGrid(list, step);
            frames.push_back(snapshot(list));
        }
        return frames;
    }

    void expectSameAsEveryPair(const Scene& scene) {
        const std::vector<Snapshot> reference = run(scene, true);
        const std::vector<Snapshot> fast = run(scene, false);
        for (std::size_t f = 0; f < reference.size(); ++f) {
            SCOPED_TRACE("frame " + std::to_string(f));
            const Snapshot &a = reference[f], &b = fast[f];
            ASSERT_EQ(a.objects.size(), b.objects.size());
            for (std::size_t k = 0; k < a.objects.size(); ++k)
                ASSERT_EQ(a.objects[k], b.objects[k])
                    << "object " << k / 5 << ", field " << k % 5 << " (x, y, prevX, prevY, alive)";
            ASSERT_TRUE(a.grid == b.grid) << "the warp grid differs";
            ASSERT_EQ(a.screenHash, b.screenHash) << "the screen differs";
        }
    }

    std::vector<GridPoint> restGrid;
};

TEST_F(ObjectPassOracle, GridPassMatchesEveryPairBitForBit) {
    const Scene scenes[] = {
        {"a few", 11, 12, false, false},
        {"crowded", 21, 300, false, false},
        {"crowded again", 37, 400, false, false},
        {"with non-finite, far-out and outsized objects", 43, 300, true, false},
        {"one object listed twice", 59, 200, true, true},
        {"dense", 71, 900, false, false},
    };
    for (const Scene& scene : scenes) {
        SCOPED_TRACE(scene.name);
        expectSameAsEveryPair(scene);
    }
}

// The scenes above must not be so quiet that the grid pass could skip collide and still match:
// hits happen, and so do steps back that undo the camera's 150-pixel leap, leaving the cell.
TEST_F(ObjectPassOracle, ScenesStepObjectsBackAndDestroyThem) {
    const std::vector<Snapshot> frames = run({"crowded", 21, 300, false, false}, true);
    const Snapshot &before = frames[2], &leap = frames[3];
    int killed = 0, steppedBackOverTheLeap = 0;
    for (std::size_t k = 0; k < before.objects.size(); k += 5) {
        if (before.objects[k + 4] && !leap.objects[k + 4])
            ++killed;
        if (leap.objects[k] == before.objects[k])
            ++steppedBackOverTheLeap; // x as before the leap
    }
    EXPECT_GT(killed, 0);
    EXPECT_GT(steppedBackOverTheLeap, 0);
}

// World runs the grid pass unless told to take the slow reference; whole frames agree either way.
TEST_F(ObjectPassOracle, WorldFramesMatchWithEitherPass) {
    const std::uint32_t startState = Random::state();
    auto playFrames = [&](bool plain) {
        Random::setState(startState); // the same spawns both times
        restart();
        headless.setClock(5000);
        play(Mode::Evolved);
        world->plainObjectPass = plain;
        headless.setKey(keyD, true);
        std::vector<float> trace;
        for (int i = 0; i < 120; ++i) {
            frame(i % 7 == 0 ? 45 : 16);
            for (const auto& o : world->objects)
                for (float v : {o->x, o->y, o->prevX, o->prevY, float(o->alive)})
                    trace.push_back(v);
        }
        headless.setKey(keyD, false);
        return trace;
    };
    const std::vector<float> plain = playFrames(true);
    const std::vector<float> fast = playFrames(false);
    ASSERT_EQ(plain.size(), fast.size());
    EXPECT_EQ(std::memcmp(plain.data(), fast.data(), plain.size() * sizeof(float)), 0);
}

} // namespace
