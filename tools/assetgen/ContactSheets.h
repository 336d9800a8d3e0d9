// ContactSheets: pictures for people, not for the game. One sheet shows every image enlarged on
// black (nearest neighbour, so each pixel is visible) and the sprites at their real size over a
// play-field grid; the others show each menu screen composed as the game composes it, with its
// boxes, icons and texts at the game's positions.
#pragma once

#include "Art.h"

#include <string>
#include <vector>

// Writes the sheets into dir; returns the paths written.
std::vector<std::string> writeContactSheets(const std::vector<ArtFile>& art, const std::string& dir);
