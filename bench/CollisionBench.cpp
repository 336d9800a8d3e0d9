// The collision pass the World runs every game frame: every ordered pair of the object list,
// so n x (n - 1) calls of collide. Mixed kinds spread over the arena, as in a busy wave. Then
// the whole object pass (move, dent the grid, collide, draw) both ways: every pair, the
// reference, and through the collision grid the game runs; and pushGrid over a crowd.
#include "Bench.h"

#include "numeric/Random.h"
#include "objects/Bullet.h"
#include "objects/Enemy.h"
#include "objects/EnemyBlue.h"
#include "objects/EnemyOrange.h"
#include "objects/EnemyPurple.h"
#include "objects/ObjectPass.h"
#include "objects/Player.h"
#include "render/Asset.h"
#include "render/Draw.h"
#include "support/SpriteGame.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

#include <list>
#include <memory>
#include <string>

namespace {
using ObjectList = std::list<std::shared_ptr<GameObject>>;

float randomIn(int range) {
    return float(Random::rand() % range);
}

// One ship, then a repeating mix: 3 blue, 2 purple, 2 minis, 1 orange, 2 bullets in every 10.
ObjectList makeObjects(int count) {
    ObjectList objects;
    objects.push_back(std::make_shared<Player>(640, 360));
    for (int i = 1; i < count; ++i) {
        float x = randomIn(1248), y = randomIn(688);
        std::shared_ptr<GameObject> o;
        switch (i % 10) {
        case 0:
        case 1:
        case 2:
            o = std::make_shared<EnemyBlue>(x, y, 0, 0);
            break;
        case 3:
        case 4:
            o = std::make_shared<EnemyPurple>(x, y, 0, 0);
            break;
        case 5:
        case 6:
            o = std::make_shared<Enemy>(8, 8, x, y, kPurpleMiniType, 0, 0);
            break;
        case 7:
            o = std::make_shared<EnemyOrange>(x, y, 0, 0);
            break;
        default:
            o = std::make_shared<Bullet>(x, y, 1.0f, 0.0f, 11.0f, 0.0f);
            break;
        }
        if (auto e = std::dynamic_pointer_cast<Enemy>(o))
            e->spawnTimer = 0.0f;
        objects.push_back(o);
    }
    // A step back lands where the object already is, so every run tests the same layout.
    for (auto& o : objects) {
        o->prevX = o->x;
        o->prevY = o->y;
    }
    return objects;
}

// A mode with one transparent 32 x 32 image, so drawing costs what blending costs.
class PassGame : public SpriteGame {
  public:
    PassGame() {
        auto image = std::make_shared<Asset>();
        image->width = image->height = 32;
        image->pixels.reset(new std::uint8_t[32 * 32 * 4]);
        std::memset(image->pixels.get(), 0, 32 * 32 * 4);
        assets[0] = image; // every object here keeps image index 0
    }
};

// Median of `runs` passes, each over a fresh copy of the same layout (built untimed).
template <class Pass> double medianPass(int runs, int count, Pass pass) {
    const std::uint32_t saved = Random::state();
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        Random::setState(saved);
        ObjectList objects = makeObjects(count);
        auto a = std::chrono::steady_clock::now();
        pass(objects);
        auto b = std::chrono::steady_clock::now();
        times.push_back(std::chrono::duration<double, std::nano>(b - a).count());
    }
    std::nth_element(times.begin(), times.begin() + times.size() / 2, times.end());
    return times[times.size() / 2];
}

void collisionPass(ObjectList& objects) {
    for (auto& o : objects)
        for (auto& p : objects)
            if (o != p)
                o->collide(p);
}
// One frame's step of the pass: 16 ms, the ship at the screen centre as the target.
ObjectPassStep passStep(std::shared_ptr<Draw> draw) {
    ObjectPassStep step;
    step.delta = 1.6f;
    step.target = std::make_shared<Player>(640, 360);
    step.draw = std::move(draw);
    return step;
}
} // namespace

KAVORYN_BENCH(collisionAllPairs, 200) {
    struct Size {
        int count, runs;
    };
    const Size sizes[] = {{100, 200}, {500, 40}, {1000, 15}, {2000, 7}};
    for (const auto& s : sizes) {
        std::uint32_t saved = Random::state();
        ObjectList objects = makeObjects(s.count);
        Random::setState(saved);
        report.line("collision pass, " + std::to_string(s.count) + " objects (all ordered pairs)",
                    medianNs(s.runs, [&] { collisionPass(objects); }));
    }
}

KAVORYN_BENCH(objectPassBothWays, 210) {
    auto draw = std::make_shared<Draw>(std::make_shared<PassGame>());
    const ObjectPassStep step = passStep(draw);
    struct Size {
        int count, plainRuns, gridRuns;
    };
    const Size sizes[] = {{100, 200, 200}, {500, 30, 100}, {1000, 11, 60}, {2000, 7, 40}};
    for (const auto& s : sizes) {
        const std::string what = "object pass, " + std::to_string(s.count) + " objects";
        report.line(what + ", every pair (reference)",
                    medianPass(s.plainRuns, s.count, [&](ObjectList& o) { objectPassPlain(o, step); }));
        report.line(what + ", collision grid",
                    medianPass(s.gridRuns, s.count, [&](ObjectList& o) { objectPassGrid(o, step); }));
    }
    // Every object of a 2000-strong crowd dents the grid once, as in one frame.
    std::uint32_t saved = Random::state();
    ObjectList crowd = makeObjects(2000);
    Random::setState(saved);
    report.line("pushGrid, 2000 objects over the arena", medianNs(40, [&] {
                    draw->relaxGrid(1.6f);
                    for (const auto& o : crowd)
                        draw->pushGrid(o);
                }));
}

// The grid pass alone over the 2000-object crowd, many times: the figure to watch when tuning it.
KAVORYN_BENCH(objectPassGrid2000, 211) {
    const ObjectPassStep step = passStep(std::make_shared<Draw>(std::make_shared<PassGame>()));
    report.line("object pass, 2000 objects, collision grid",
                medianPass(101, 2000, [&](ObjectList& o) { objectPassGrid(o, step); }));
}
