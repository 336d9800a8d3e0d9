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
    // An object's part in collide, as of its last place.
    struct Entry {
        float x, y;          // the corner
        float right, bottom; // x + float(getWidth()), y + float(getHeight()), summed as collide sums them
        int type, team;
        int index; // list position
    };
    // The entries, one array per field so that near tests four at a time. A slot not holding an
    // object is vacant (index -1, failing every test near makes), and three vacant slots follow the
    // last, so that four slots can be read from any slot in use.
    struct Lanes {
        std::vector<float> x, y, right, bottom;
        std::vector<int> type, team, index;
        std::uint32_t slots = 0; // in use by buckets, now or before they grew

        void resize(std::uint32_t count); // the slots added are vacant
        void put(std::uint32_t slot, const Entry& e);
        void move(std::uint32_t to, std::uint32_t from); // and vacate `from`
    };
    // A run of slots, in no order; moved to the end of the lanes, twice as long, when full.
    struct Bucket {
        std::uint32_t start = 0, count = 0, capacity = 0;
    };
    struct Sized {
        Entry entry;
        int width, height; // getWidth(), getHeight()
        float radiusSquared;
    };

    Sized sizedOf(int i) const; // object i as it is now
    bool placeable(const Sized& s) const;
    int cellWhere(const Sized& s) const; // -1: to be tested against everything
    int cellNumber(float v) const;
    int cellFor(float x, float y) const;
    void coverPlacedObjects(const std::vector<Sized>& sized);
    void fileAll(const std::vector<Sized>& sized);
    bool holdsOneObjectTwice() const;
    void file(int i, int cell, const Entry& e);
    void unfile(int i);
    void grow(Bucket& bucket);
    struct Run {
        std::uint32_t begin, end; // slots
    };
    void nearInRuns(int i, int from, const Run* runs, int count, std::vector<int>& out) const;

    const std::vector<GameObject*>& objects;
    int reach = 0;                     // pixels: at least every placed object's width, height and radius
    float reachSquared = 0.0f;         // the largest separation radius squared a placed object may have
    double cellsPerPixel = 0.0;        // 1 / cell width, the width being reach + 2 pixels
    int firstColumn = 0, firstRow = 0; // cell numbers of the first column and row of `buckets`
    int columns = 0, rows = 0;
    std::vector<Bucket> buckets;        // by cell, row after row
    Lanes lanes;                        // the buckets' slots, and the runs they outgrew
    std::vector<int> cellOf;            // by list position: bucket; -1 tested against everything; -2 unplaced
    std::vector<std::uint32_t> slotOf;  // by list position: slot in the lanes while in a cell
    std::vector<float> radiusSquaredOf; // by list position, as of the last place
    std::vector<int> everywhere;        // list positions tested against everything, ascending
    bool twice = false;                 // some object is at two list positions
};
