// GpuGlow: Glow's steps drawn by an SDL renderer into render targets, for GpuPresenter. The
// threshold is a subtracting blend, each halving a linear-filtered draw at half the size, each
// blur five shifted draws added with their taps as colour modulation, each doubling a blend of
// the target with itself; the result is added over the picture. Within a few steps per channel
// of Glow's picture (GPU rounding differs from ours at each step; the tests hold it to that).
// Owned by GpuPresenter; its textures belong to the presenter's renderer.
#pragma once

#include <SDL.h>

#include <memory>

class GpuGlow {
  public:
    // Null when the renderer cannot draw it (no render targets, or no subtracting blend: SDL's
    // software renderer), or the size does not fit Glow.
    static std::unique_ptr<GpuGlow> create(SDL_Renderer* renderer, int width, int height);
    ~GpuGlow();
    GpuGlow(const GpuGlow&) = delete;
    GpuGlow& operator=(const GpuGlow&) = delete;

    // Draws the light of screen (a width x height texture) into the levels; the renderer draws
    // to the window again afterwards. False when a draw failed.
    bool gather(SDL_Texture* screen);
    // Adds the gathered light over the picture's rectangle of the window.
    void addOnto(const SDL_Rect& picture);

  private:
    struct Level {
        SDL_Texture* texture = nullptr; // owned
        int width = 0, height = 0;
    };
    GpuGlow(SDL_Renderer* renderer) : renderer(renderer) {}
    bool makeLevel(Level& level, int width, int height);
    bool target(const Level& level);
    // from drawn over the whole of to: a copy at the same size, 2 x 2 averages at half of it.
    bool copyToFit(SDL_Texture* from, const Level& to);
    bool weighAndBlur(const Level& from, int factor, int doublings, const Level& to);
    bool blurInto(const Level& from, const Level& to, int dx, int dy);

    SDL_Renderer* renderer;                      // owned by the presenter
    Level lit, half, quarter, eighth, sixteenth; // the thresholded picture averaged down
    Level weighedQuarter, acrossQuarter, narrow; // the narrow blur and its steps
    Level weighedSixteenth, acrossSixteenth, wide;
    Level mixed;                           // narrow plus wide enlarged
    SDL_BlendMode subtract, add, doubling; // custom blends: dst - src, dst + src, dst + dst
};
