// The collision pass the World runs every game frame: every ordered pair of the object list,
// so n x (n - 1) calls of collide. Mixed kinds spread over the arena, as in a busy wave.
#include "Bench.h"

#include "objects/Bullet.h"
#include "objects/Enemy.h"
#include "objects/EnemyBlue.h"
#include "objects/EnemyOrange.h"
#include "objects/EnemyPurple.h"
#include "objects/Player.h"
#include "platform/Random.h"

#include <list>
#include <memory>
#include <string>

namespace {
using ObjectList = std::list<std::shared_ptr<GameObject>>;

float randomIn(int range) { return float(Random::rand() % range); }

// One ship, then a repeating mix: 3 blue, 2 purple, 2 minis, 1 orange, 2 bullets in every 10.
ObjectList makeObjects(int count) {
    ObjectList objects;
    objects.push_back(std::make_shared<Player>(640, 360));
    for (int i = 1; i < count; ++i) {
        float x = randomIn(1248), y = randomIn(688);
        std::shared_ptr<GameObject> o;
        switch (i % 10) {
        case 0: case 1: case 2: o = std::make_shared<EnemyBlue>(x, y, 0, 0); break;
        case 3: case 4: o = std::make_shared<EnemyPurple>(x, y, 0, 0); break;
        case 5: case 6: o = std::make_shared<Enemy>(8, 8, x, y, 3, 0, 0); break;
        case 7: o = std::make_shared<EnemyOrange>(x, y, 0, 0); break;
        default: o = std::make_shared<Bullet>(x, y, 1.0f, 0.0f, 11.0f, 0.0f); break;
        }
        if (auto e = std::dynamic_pointer_cast<Enemy>(o)) e->spawnTimer = 0.0f;
        objects.push_back(o);
    }
    // A step back lands where the object already is, so every run tests the same layout.
    for (auto& o : objects) {
        o->prevX = o->x;
        o->prevY = o->y;
    }
    return objects;
}

void collisionPass(ObjectList& objects) {
    for (auto& o : objects)
        for (auto& p : objects)
            if (o != p) o->collide(p);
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
