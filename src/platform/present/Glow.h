// Glow: the light a presented picture carries when the player turns glow on. Each channel above
// a threshold is light; it is averaged down to a quarter and a sixteenth of the picture's size,
// blurred at both (a narrow and a wide glow), mixed, and added back over the picture enlarged.
// Owned by SurfacePresenter (GpuGlow draws the same steps on the GPU). It only reads the
// picture it is given: the game's buffer is never written.
#pragma once

#include "platform/present/GlowSteps.h"

#include <cstdint>
#include <vector>

class Glow {
  public:
    // How the light looks, shared by both present paths so they show the same picture.
    struct Look {
        std::uint8_t threshold; // channel value below which nothing shines
        int narrowFactor;       // the quarter level's light, in 255ths, before its blur...
        int narrowDoublings;    // ...then doubled this many times (0..7), saturating
        int wideFactor;         // the same for the sixteenth level
        int wideDoublings;
    };
    static const Look kLook;

    // Whether a picture of that size can glow: both sides multiples of 16 (1280 x 720 is).
    static bool fits(int width, int height);

    Glow(int width, int height); // a size that fits
    Glow(const Glow&) = delete;
    Glow& operator=(const Glow&) = delete;

    // Works out the light of a picture (B,G,R,x rows pitch bytes apart), with the steps given.
    void gather(const std::uint8_t* picture, int pitch, const GlowSteps& steps = GlowSteps::chosen());
    // Writes picture plus the gathered light into out (out may be picture); byte 3 of each pixel
    // is the picture's.
    void addOnto(const std::uint8_t* picture, int pitch, std::uint8_t* out, int outPitch,
                 const GlowSteps& steps = GlowSteps::chosen()) const;

    // The mixed light at a quarter of the picture's size, B,G,R,0 rows (for tests and tools).
    const std::vector<std::uint8_t>& light() const { return mixedLevel.pixels; }
    int width() const { return pictureWidth; }
    int height() const { return pictureHeight; }

  private:
    // A level: width x height B,G,R,0 pixels, rows packed.
    struct Level {
        int width = 0, height = 0;
        std::vector<std::uint8_t> pixels;
        void resize(int w, int h) {
            width = w, height = h;
            pixels.assign(std::size_t(w) * h * 4, 0);
        }
        std::uint8_t* row(int y) { return pixels.data() + std::size_t(y) * width * 4; }
        const std::uint8_t* row(int y) const { return pixels.data() + std::size_t(y) * width * 4; }
    };

    static void halve(const Level& from, Level& to, const GlowSteps& steps);
    // from weighed (Look's factor and doublings), then blurred across and down into to.
    void weighAndBlur(const Level& from, int factor, int doublings, Level& to, const GlowSteps& steps);
    // The two rows of level whose mix lies under row y of a level four times its height, and the
    // upper one's eighths.
    static void rowsUnder(const Level& level, int y, const std::uint8_t*& upper, const std::uint8_t*& lower,
                          int& upperEighths);

    int pictureWidth, pictureHeight;
    Level half, quarter, eighth, sixteenth; // the lit picture averaged down
    Level weighed, across;                  // scratch for a blur, at the quarter's size or less
    Level narrow, wide;                     // the two blurred levels
    Level mixedLevel;                       // narrow plus wide enlarged, what addOnto enlarges again
    std::vector<std::uint8_t> blackRow;     // the row beyond a level's edge
};
