#include "shell/ObjectPass.h"

#include "objects/GameObject.h"
#include "render/Draw.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

using ObjectRef = const std::shared_ptr<GameObject>*; // into the list, which outlives the pass

constexpr int kOutsizedBox = 1 << 20;  // pixels; a larger box is tested against everything
constexpr int kMinimumReach = 32;      // pixels; covers the 20-pixel separation radius and the ship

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
    if (o->alive) step.draw->drawSprite(o->x, o->y, o->getWidth(), o->getHeight(), o->imageIndex, o->angle, o->frame);
}

std::uint64_t cornerBits(const GameObject& o) {
    std::uint32_t x, y;
    std::memcpy(&x, &o.x, sizeof x);
    std::memcpy(&y, &o.y, sizeof y);
    return (std::uint64_t(x) << 32) | y;
}

// collide, telling whether it stepped o back (to a corner with other neighbours).
bool collideMovesBack(const std::shared_ptr<GameObject>& o, const std::shared_ptr<GameObject>& p) {
    if (p == o) return false;
    const std::uint64_t before = cornerBits(*o);
    o->collide(p);
    return cornerBits(*o) != before;
}

bool holdsOneObjectTwice(const std::vector<ObjectRef>& order) {
    std::vector<const GameObject*> seen;
    seen.reserve(order.size());
    for (ObjectRef r : order) seen.push_back(r->get());
    std::sort(seen.begin(), seen.end());
    return std::adjacent_find(seen.begin(), seen.end()) != seen.end();
}

// Cells `reach` + 2 pixels wide, `reach` being at least every placed object's width, height and
// separation radius: collide acts only when |dx| < reach and |dy| < reach on the corners, which
// (the float sums rounding monotonically) keeps the two corners in neighbouring cells. An object
// is re-placed whenever its corner or size may have changed: in its own turn.
//
// The cells are one flat array over the rectangle the placed objects cover at the start, with a
// margin; each cell heads a doubly linked list of list positions, so filing and unfiling cost no
// search and no hashing. An object that later leaves the rectangle is tested against everything.
class CollisionGrid {
public:
    explicit CollisionGrid(const std::vector<ObjectRef>& order) : order(order) {
        int largest = kMinimumReach;
        for (ObjectRef r : order) {
            GameObject& o = **r;
            for (int side : {o.getWidth(), o.getHeight()})
                if (side > largest && side <= kOutsizedBox) largest = side;
        }
        reach = largest;
        reachSquared = float(reach) * float(reach);
        cellSize = double(reach) + 2.0;
        // Neighbours whose corners lie farther apart than this on either axis cannot meet: within
        // the rectangle a float sum is off by far less than the extra pixel.
        nearLimit = double(reach) + 1.0;
        slots.resize(order.size());
        marks.assign((order.size() + 63) / 64, 0);
        coverPlacedObjects();
        for (int i = 0; i < int(order.size()); ++i) place(i);
    }

    // Files object i under its current corner (or among those tested against everything).
    void place(int i) {
        Slot& slot = slots[std::size_t(i)];
        if (slot.placed) unfile(i, slot);
        GameObject& o = **order[std::size_t(i)];
        slot.placed = true;
        slot.cell = -1;
        slot.x = o.x;
        slot.y = o.y;
        if (placeable(o)) {
            const double cx = std::floor(double(o.x) / cellSize) - double(firstColumn);
            const double cy = std::floor(double(o.y) / cellSize) - double(firstRow);
            if (cx >= 0 && cx < columns && cy >= 0 && cy < rows) slot.cell = int(cy) * columns + int(cx);
        }
        if (slot.cell < 0) {
            everywhere.push_back(i);
            return;
        }
        slot.previous = -1;
        slot.next = heads[std::size_t(slot.cell)];
        if (slot.next >= 0) slots[std::size_t(slot.next)].previous = i;
        heads[std::size_t(slot.cell)] = i;
    }

    bool testsEverything(int i) const { return slots[std::size_t(i)].cell < 0; }

    // Every object that collide from i's side might affect, from list position `from` on, in list
    // order (i itself among them). Marked in a bitmap of list positions and read back word by
    // word, which sorts them for less than a sort costs.
    void near(int i, int from, std::vector<int>& out) {
        out.clear();
        std::size_t low = marks.size(), high = 0;
        auto mark = [&](int j) {
            if (j < from) return;
            const std::size_t word = std::size_t(j) >> 6;
            marks[word] |= std::uint64_t(1) << (j & 63);
            low = std::min(low, word);
            high = std::max(high, word);
        };
        const Slot& slot = slots[std::size_t(i)];
        const double x = slot.x, y = slot.y;
        const int column = slot.cell % columns, row = slot.cell / columns;
        for (int r = std::max(row - 1, 0); r <= std::min(row + 1, rows - 1); ++r)
            for (int c = std::max(column - 1, 0); c <= std::min(column + 1, columns - 1); ++c)
                for (int j = heads[std::size_t(r * columns + c)]; j >= 0; j = slots[std::size_t(j)].next) {
                    const Slot& other = slots[std::size_t(j)];
                    if (std::fabs(double(other.x) - x) < nearLimit && std::fabs(double(other.y) - y) < nearLimit) mark(j);
                }
        for (int j : everywhere) mark(j);
        for (std::size_t word = low; word <= high && word < marks.size(); ++word) {
            std::uint64_t bits = marks[word];
            marks[word] = 0;
            while (bits != 0) {
                out.push_back(int(word * 64 + std::size_t(__builtin_ctzll(bits))));
                bits &= bits - 1;
            }
        }
    }

private:
    // A placed object's corner is kept here too: it changes only in the object's own turn, which
    // places it again, and reading it here spares a walk through the list's pointers.
    struct Slot {
        float x = 0.0f, y = 0.0f; // the corner when last placed
        int cell = -1;     // index into heads; -1 while tested against everything
        int previous = -1; // list positions in the same cell
        int next = -1;
        bool placed = false;
    };

    // Pixels either side of the origin beyond which the rectangle never reaches: keeps the array
    // small when a stray object lies far out (it is then tested against everything).
    static constexpr double kCoveredSpan = 16384.0;
    static constexpr int kMarginCells = 2;

    void coverPlacedObjects() {
        double left = 0, top = 0, right = -1, bottom = -1;
        bool any = false;
        for (ObjectRef r : order) {
            GameObject& o = **r;
            if (!placeable(o) || std::fabs(double(o.x)) > kCoveredSpan || std::fabs(double(o.y)) > kCoveredSpan) continue;
            const double cx = std::floor(double(o.x) / cellSize), cy = std::floor(double(o.y) / cellSize);
            if (!any || cx < left) left = cx;
            if (!any || cx > right) right = cx;
            if (!any || cy < top) top = cy;
            if (!any || cy > bottom) bottom = cy;
            any = true;
        }
        if (!any) return;
        firstColumn = int(left) - kMarginCells;
        firstRow = int(top) - kMarginCells;
        columns = int(right - left) + 1 + 2 * kMarginCells;
        rows = int(bottom - top) + 1 + 2 * kMarginCells;
        heads.assign(std::size_t(columns) * std::size_t(rows), -1);
    }

    void unfile(int i, const Slot& slot) {
        if (slot.cell < 0) {
            auto it = std::find(everywhere.begin(), everywhere.end(), i);
            *it = everywhere.back();
            everywhere.pop_back();
            return;
        }
        if (slot.previous >= 0)
            slots[std::size_t(slot.previous)].next = slot.next;
        else
            heads[std::size_t(slot.cell)] = slot.next;
        if (slot.next >= 0) slots[std::size_t(slot.next)].previous = slot.previous;
    }

    // Written so that NaN fails every test; the far-out limit also keeps the corner's float sums
    // within a fraction of a pixel, which near's distance test relies on.
    bool placeable(GameObject& o) const {
        return std::fabs(double(o.x)) <= kCoveredSpan && std::fabs(double(o.y)) <= kCoveredSpan &&
               o.getWidth() <= reach && o.getHeight() <= reach && o.radiusSquared <= reachSquared;
    }

    const std::vector<ObjectRef>& order;
    int reach = kMinimumReach;       // pixels
    float reachSquared = 0.0f;       // the largest separation radius squared a placed object may have
    double cellSize = 0.0;           // pixels
    double nearLimit = 0.0;          // pixels
    int firstColumn = 0, firstRow = 0; // cell numbers of heads' first column and row
    int columns = 0, rows = 0;
    std::vector<int> heads;          // first list position filed in each cell, -1 for none
    std::vector<Slot> slots;         // by list position
    std::vector<int> everywhere;     // list positions, any order
    std::vector<std::uint64_t> marks; // near's bitmap of list positions, all clear between calls
};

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
                if (collideMovesBack(o, *order[std::size_t(j)])) movedAt = j;
        } else {
            grid.near(i, from, near);
            for (std::size_t k = 0; k < near.size() && movedAt < 0; ++k)
                if (collideMovesBack(o, *order[std::size_t(near[k])])) movedAt = near[k];
        }
        if (movedAt < 0) return;
        from = movedAt + 1;
    }
}

} // namespace

void objectPassPlain(const ObjectList& objects, const ObjectPassStep& step) {
    for (const std::shared_ptr<GameObject>& o : objects) {
        moveAndDent(o, step);
        for (const std::shared_ptr<GameObject>& p : objects)
            if (p != o) o->collide(p);
        drawIfAlive(o, step);
    }
}

void objectPassGrid(const ObjectList& objects, const ObjectPassStep& step) {
    std::vector<ObjectRef> order;
    order.reserve(objects.size());
    for (const std::shared_ptr<GameObject>& o : objects) order.push_back(&o);
    // Two list positions sharing one object would need two cells for one corner.
    if (holdsOneObjectTwice(order)) {
        objectPassPlain(objects, step);
        return;
    }
    CollisionGrid grid(order);
    std::vector<int> near;
    for (int i = 0; i < int(order.size()); ++i) {
        const std::shared_ptr<GameObject>& o = *order[std::size_t(i)];
        moveAndDent(o, step);
        meetNeighbours(i, order, grid, near);
        drawIfAlive(o, step);
    }
}
