// The game frame's walk over the objects, front to back: each one follows the camera, moves,
// dents the grid, meets the others through collide and is drawn if still alive. Two ways to run
// it that leave every object, the grid and the screen bit for bit the same: objectPassPlain
// calls collide on every ordered pair (the reference); objectPassGrid calls it only on the
// objects near enough for collide to do anything, in the same order. World runs the second.
#pragma once

#include "modes/GameState.h" // ObjectList

#include <memory>

class Draw;
class GameObject;

struct ObjectPassStep {
    float camDX = 0.0f, camDY = 0.0f;   // pixels the camera moved this frame
    float delta = 0.0f;                 // this frame's time step, units of 10 ms
    std::shared_ptr<GameObject> target; // what the enemies chase: the player
    std::shared_ptr<Draw> draw;         // the grid to dent and the screen to draw on
};

// Every ordered pair: each unordered pair is tested twice, once from each side.
void objectPassPlain(const ObjectList& objects, const ObjectPassStep& step);

// The same calls of collide that can have an effect, found through a flat array of cells at
// least as wide as the largest object; objects it cannot place (non-finite or far-out corners,
// outsized boxes or separation radii) are tested against everything, as is any list holding one
// object twice.
void objectPassGrid(const ObjectList& objects, const ObjectPassStep& step);
