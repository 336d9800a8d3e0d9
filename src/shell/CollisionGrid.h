// CollisionGrid: objectPassGrid's map of where the objects of one pass are, so that each object
// calls collide only on those it can act on. Built afresh for every pass, owned by it, indexed by
// list position. Its one rule: what it keeps of an object (corner, box, type, team, separation
// radius) is read when the object is placed, so it must be placed again whenever any of these
// may have changed; in the game only the object's own turn changes them.
#pragma once

#include <cstdint>
#include <vector>

class GameObject;

class CollisionGrid {
  public:
    // objects: by list position; the pointers outlive the grid.
    explicit CollisionGrid(const std::vector<GameObject*>& objects);

    // Two list positions holding one object would need two cells for one corner: the grid is then
    // of no use, and the pass must test every pair.
    bool holdsAnObjectTwice() const { return twice; }

    // Files object i under its current corner (or among those tested against everything).
    void place(int i);

    bool testsEverything(int i) const { return cellOf[std::size_t(i)] < 0; }

    // The list positions from `from` on, other than i, on which collide from i's side may move i
    // back or destroy the pair, in list order; i must be placed and not tested against everything.
    // Every object tested against everything is among them.
    void near(int i, int from, std::vector<int>& out) const;

  private:
    // An object's part in collide, as of its last place. Kept by cell, so that the objects of
    // neighbouring cells are read from a few contiguous runs instead of through the objects.
    struct Entry {
        float x, y;          // the corner
        float right, bottom; // x + float(getWidth()) and y + float(getHeight()), summed as collide sums them
        int type, team;
        int index = -1; // list position; -1 in a bucket's vacant spares, which near reads too
        float radiusSquared;
    };
    // A run of entries, in no order; moved to the end of `entries`, twice as long, when full.
    struct Bucket {
        std::uint32_t start = 0, count = 0, capacity = 0;
    };

    struct Sized {
        Entry entry;
        int width, height; // getWidth(), getHeight()
    };

    static float distanceSquared(const Entry& e, const Entry& me);
    static bool boxesMeet(const Entry& e, const Entry& me);
    Sized sizedOf(int i) const;          // object i as it is now
    int cellWhere(const Sized& s) const; // -1: to be tested against everything
    bool placeable(const Sized& s) const;
    int cellNumber(float v) const;
    bool holdsOneObjectTwice() const;
    int cellFor(float x, float y) const;
    void coverPlacedObjects(const std::vector<Sized>& sized);
    void fileAll(const std::vector<Sized>& sized);
    void file(int i, int cell, const Entry& e);
    void unfile(int i);
    void grow(Bucket& bucket);

    const std::vector<GameObject*>& objects;
    int reach = 0;                     // pixels: at least every placed object's width, height and radius
    float reachSquared = 0.0f;         // the largest separation radius squared a placed object may have
    double cellSize = 0.0;             // pixels
    double cellsPerPixel = 0.0;        // 1 / cellSize
    int firstColumn = 0, firstRow = 0; // cell numbers of the first column and row of `buckets`
    int columns = 0, rows = 0;
    std::vector<Bucket> buckets; // by cell, row after row
    std::vector<Entry> entries;  // the buckets' runs, and the runs they outgrew
    std::vector<int>
        cellOf; // by list position: index into buckets, -1 tested against everything, -2 not placed
    std::vector<std::uint32_t> slotOf; // by list position: index into entries while in a cell
    std::vector<int> everywhere;       // list positions tested against everything, ascending
    bool twice = false;                // some object is at two list positions
};
