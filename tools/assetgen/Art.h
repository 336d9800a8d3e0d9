// Art: every picture the game loads, made from code. Each maker returns the files it owns, named
// by their path under images/. The menu makers also serve the contact sheets, so the sheets show
// exactly the pixels the game will draw.
#pragma once

#include "Image.h"
#include "Neon.h"

#include <string>
#include <vector>

struct ArtFile {
    std::string path; // under images/
    Image image;
    bool opaque = false; // written without alpha (full-screen backgrounds)
};

// The palette: one colour per kind of thing, shared by sprites, sparks and menus.
namespace palette {
constexpr Rgb ship{0.35f, 0.92f, 1.0f};
constexpr Rgb blue{0.18f, 0.45f, 1.0f};
constexpr Rgb purple{0.72f, 0.28f, 1.0f};
constexpr Rgb orange{1.0f, 0.52f, 0.08f};
constexpr Rgb green{0.25f, 1.0f, 0.35f};
constexpr Rgb bolt{1.0f, 0.86f, 0.3f};
constexpr Rgb menuLime{0.55f, 1.0f, 0.25f};
constexpr Rgb menuTeal{0.15f, 0.85f, 0.75f};
constexpr Rgb magenta{1.0f, 0.22f, 0.75f};
} // namespace palette

std::vector<ArtFile> makeSprites();
std::vector<ArtFile> makeMenuArt();

// The full-screen pictures (Backgrounds.cpp).
Image makeMainBackground();
Image makeSelectBackground();
Image makeParallax();
// The how-to-play picture (HelpPicture.cpp).
Image makeHelpPicture();

// The neon shapes of the play-field sprites as paths in their own 32 x 32 box, so backgrounds can
// show the same ship and enemies larger.
PathFn shipPath();
PathFn bluePath();
PathFn purplePath();
PathFn orangePath();
// Their inner lines (cockpit, inner diamonds, visor).
PathFn shipDetail();
PathFn blueDetail();
PathFn purpleDetail();
PathFn orangeDetail();
