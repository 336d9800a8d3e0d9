// The cells the grid object pass asks for neighbours, checked against collide itself: while objects
// move one at a time as in a pass (within a cell, across cells, out of the covered rectangle and
// back, to non-finite corners, to a new separation radius), near must list, in list order, every object
// collide can act on and those tested against everything, and nothing else.
#include "objects/CollisionGrid.h"

#include "objects/GameObject.h"
#include "support/KitFixture.h"

#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

class CollisionGridTest : public KitFixture {
  protected:
    std::uint32_t seed = 7;
    int next(int range) {
        seed = seed * 1664525u + 1013904223u;
        return int((seed >> 8) % std::uint32_t(range));
    }
    float within(float low, float high) { return low + (high - low) * float(next(10001)) / 10000.0f; }

    // Plain objects only, so a copy collides exactly as the original would.
    static bool collideActs(const GameObject& a, const GameObject& b) {
        GameObject me = a;
        auto other = std::make_shared<GameObject>(b);
        me.collide(other);
        return std::memcmp(&me.x, &a.x, sizeof a.x) != 0 || std::memcmp(&me.y, &a.y, sizeof a.y) != 0 ||
               me.alive != a.alive || other->alive != b.alive;
    }

    // What an object does in its turn: mostly a short step, now and then a leap out of the
    // rectangle the cells cover, back into it, to a non-finite corner, or a new separation radius
    // (past 1600, the square of the widest box here, one no cell can hold).
    void move(GameObject& o) {
        o.prevX = o.x - 1.5f; // a step back always shows
        o.prevY = o.y + 0.5f;
        switch (next(14)) {
        case 0:
            o.x += within(-900, 900);
            break;
        case 1:
            o.x = within(-100, 400), o.y = within(-100, 300);
            break;
        case 2:
            o.y = std::numeric_limits<float>::quiet_NaN();
            break;
        case 3:
            o.radiusSquared = within(0, 2000);
            break;
        default:
            o.x += within(-6, 6), o.y += within(-6, 6);
            break;
        }
    }

    void expectNearIsWhatCollideActsOn(CollisionGrid& grid, const std::vector<GameObject*>& objects, int i) {
        for (int from : {0, i / 2, i, i + 1}) {
            if (grid.testsEverything(i))
                continue;
            std::vector<int> near;
            grid.near(i, from, near);
            std::vector<int> expected;
            for (int j = from; j < int(objects.size()); ++j)
                if (j != i && (grid.testsEverything(j) ||
                               collideActs(*objects[std::size_t(i)], *objects[std::size_t(j)])))
                    expected.push_back(j);
            ASSERT_EQ(near, expected) << "object " << i << " from " << from;
        }
    }
};

TEST_F(CollisionGridTest, NearListsWhatCollideActsOnInListOrderAsObjectsMove) {
    for (std::uint32_t scene : {1u, 2u, 3u}) {
        SCOPED_TRACE("scene " + std::to_string(scene));
        seed = scene;
        // Crowded clusters of every type and size, so cells overflow their runs, half of them as
        // wide as the widest (boxes that meet from the far side of a cell), plus a few tested
        // against everything from the start: outsized, far out, non-finite.
        std::vector<std::unique_ptr<GameObject>> owned;
        for (int k = 0; k < 240; ++k) {
            const float cx = float(40 * (k % 6)), cy = float(30 * (k % 4));
            const int width = next(2) ? 40 : 1 + next(40), height = next(2) ? 40 : 1 + next(40);
            owned.push_back(std::make_unique<GameObject>(width, height, cx + within(-20, 20),
                                                         cy + within(-20, 20), 0, 0, 0, 0, next(7)));
            if (next(30) == 0)
                owned.back()->x = 3e4f;
            if (next(40) == 0)
                owned.back()->width = 1 << 21;
            if (next(50) == 0)
                owned.back()->x = std::numeric_limits<float>::infinity();
        }
        std::vector<GameObject*> objects;
        for (auto& o : owned)
            objects.push_back(o.get());
        CollisionGrid grid(objects);
        // One pass: each object moves and is placed again in its turn, then asks for neighbours.
        for (int i = 0; i < int(objects.size()); ++i) {
            move(*objects[std::size_t(i)]);
            grid.place(i);
            expectNearIsWhatCollideActsOn(grid, objects, i);
        }
    }
}

// An object at two list positions makes the grid useless (one corner, two turns to move in); the
// pass then tests every pair, so the grid must notice wherever the object lies.
TEST_F(CollisionGridTest, NoticesAnObjectListedTwice) {
    struct Case {
        const char* name;
        float x; // of the object listed twice, or of a look-alike
        bool sameObject;
    };
    const Case cases[] = {
        {"twice in a crowded cell", 105.0f, true},
        {"twice among those tested against everything", std::numeric_limits<float>::quiet_NaN(), true},
        {"an equal copy is another object", 105.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::unique_ptr<GameObject>> owned;
        for (int k = 0; k < 6; ++k)
            owned.push_back(std::make_unique<GameObject>(32, 32, 100.0f + k, 100.0f, 0, 0, 0, 0, 5));
        owned.push_back(std::make_unique<GameObject>(32, 32, std::numeric_limits<float>::infinity(), 0.0f, 0,
                                                     0, 0, 0, 5));
        owned.push_back(std::make_unique<GameObject>(32, 32, c.x, 100.0f, 0, 0, 0, 0, 2));
        owned.push_back(std::make_unique<GameObject>(*owned.back()));
        std::vector<GameObject*> objects;
        for (auto& o : owned)
            objects.push_back(o.get());
        if (c.sameObject)
            objects.back() = objects[objects.size() - 2];
        std::swap(objects[2], objects.back()); // the two apart in the list
        EXPECT_EQ(CollisionGrid(objects).holdsAnObjectTwice(), c.sameObject);
    }
}

} // namespace
