// Icons: the game's application icon in the hicolor theme's sizes, made from the ship sprite's
// own outline, so the desktop shows the ship the player flies.
#pragma once

#include "Image.h"

#include <string>
#include <vector>

struct IconFile {
    std::string path; // under the data folder: icons/hicolor/NxN/apps/kavoryn.png
    Image image;
};

std::vector<IconFile> makeIcons();
