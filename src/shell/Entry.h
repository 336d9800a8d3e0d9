// The game's entry function: called once with a kit installed; everything runs inside it.
#pragma once

#include <functional>

class World;

// Builds the World, alternates the kit's frame update with World::frame until the window closes
// or the kit is closed, then closes the kit and releases the World. afterFrame, when given, looks
// at the World after every frame (read only: it must not change the game).
void runGame(const std::function<void(const World&)>& afterFrame = nullptr);
