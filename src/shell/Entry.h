// The game's entry function: called once with a kit installed; everything runs inside it.
#pragma once

// Builds the World, alternates the kit's frame update with World::frame until the window closes
// or the kit is closed, then closes the kit and releases the World.
void runGame();
