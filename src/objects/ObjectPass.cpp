#include "objects/ObjectPass.h"

#include "objects/CollisionGrid.h"
#include "objects/GameObject.h"
#include "render/Draw.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

using ObjectRef = const std::shared_ptr<GameObject>*; // into the list, which outlives the pass

// Objects keep screen coordinates, so they move with the camera to stay put in the arena.
void moveAndDent(const std::shared_ptr<GameObject>& o, const ObjectPassStep& step) {
    o->prevX = o->x;
    o->x = o->x + step.camDX;
    o->prevY = o->y;
    o->y = o->y + step.camDY;
    o->update(step.delta);
    o->updateAI(step.target, step.delta, step.draw);
    step.draw->pushGrid(o);
}

// Something hit before its own turn is not drawn; it is removed by the cull.
void drawIfAlive(const std::shared_ptr<GameObject>& o, const ObjectPassStep& step) {
    if (o->alive)
        step.draw->drawSprite(o->x, o->y, o->getWidth(), o->getHeight(), o->imageIndex, o->angle, o->frame);
}

std::uint64_t cornerBits(const GameObject& o) {
    std::uint32_t x, y;
    std::memcpy(&x, &o.x, sizeof x);
    std::memcpy(&y, &o.y, sizeof y);
    return (std::uint64_t(x) << 32) | y;
}

// collide, telling whether it stepped o back (to a corner with other neighbours).
bool collideMovesBack(const std::shared_ptr<GameObject>& o, const std::shared_ptr<GameObject>& p) {
    if (p == o)
        return false;
    const std::uint64_t before = cornerBits(*o);
    o->collide(p);
    return cornerBits(*o) != before;
}

// o's collide calls, in list order; a step back files o anew and goes on with the neighbours of
// its new corner after the one that stepped it back.
void meetNeighbours(int i, const std::vector<ObjectRef>& order, CollisionGrid& grid, std::vector<int>& near) {
    const std::shared_ptr<GameObject>& o = *order[std::size_t(i)];
    const int count = int(order.size());
    int from = 0;
    for (;;) {
        grid.place(i);
        int movedAt = -1;
        if (grid.testsEverything(i)) {
            for (int j = from; j < count && movedAt < 0; ++j)
                if (collideMovesBack(o, *order[std::size_t(j)]))
                    movedAt = j;
        } else {
            grid.near(i, from, near);
            for (std::size_t k = 0; k < near.size() && movedAt < 0; ++k)
                if (collideMovesBack(o, *order[std::size_t(near[k])]))
                    movedAt = near[k];
        }
        if (movedAt < 0)
            return;
        from = movedAt + 1;
    }
}

} // namespace

void objectPassPlain(const ObjectList& objects, const ObjectPassStep& step) {
    for (const std::shared_ptr<GameObject>& o : objects) {
        moveAndDent(o, step);
        for (const std::shared_ptr<GameObject>& p : objects)
            if (p != o)
                o->collide(p);
        drawIfAlive(o, step);
    }
}

void objectPassGrid(const ObjectList& objects, const ObjectPassStep& step) {
    std::vector<ObjectRef> order;
    std::vector<GameObject*> raw; // the same objects, one pointer nearer
    order.reserve(objects.size());
    raw.reserve(objects.size());
    for (const std::shared_ptr<GameObject>& o : objects) {
        order.push_back(&o);
        raw.push_back(o.get());
    }
    CollisionGrid grid(raw);
    if (grid.holdsAnObjectTwice()) {
        objectPassPlain(objects, step);
        return;
    }
    std::vector<int> near;
    for (int i = 0; i < int(order.size()); ++i) {
        const std::shared_ptr<GameObject>& o = *order[std::size_t(i)];
        moveAndDent(o, step);
        meetNeighbours(i, order, grid, near);
        drawIfAlive(o, step);
    }
}
