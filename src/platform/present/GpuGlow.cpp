/*
 * Works out the light Glow computes, but by drawing textures into one another, with blend modes
 * and colour mods in place of row arithmetic. create returns null unless the size fits and the
 * renderer can draw to textures, takes the three custom blends and makes every level. gather must
 * succeed before addOnto, since it leaves the light in mixed, which addOnto stretches over the
 * picture. Both change the renderer's state as they go, so each step sets the target, blend and
 * colour it relies on.
 */
#include "platform/present/GpuGlow.h"

#include "platform/present/Glow.h"
#include "platform/present/GlowSteps.h"

#include <cstdio>

namespace {

// RGB as named; alpha kept (SDL's OpenGL renderer wants one operation for both).
SDL_BlendMode rgbBlend(SDL_BlendFactor source, SDL_BlendFactor target, SDL_BlendOperation operation) {
    return SDL_ComposeCustomBlendMode(source, target, operation, SDL_BLENDFACTOR_ZERO, SDL_BLENDFACTOR_ONE,
                                      operation);
}

} // namespace

std::unique_ptr<GpuGlow> GpuGlow::create(SDL_Renderer* renderer, int width, int height) {
    SDL_RendererInfo info;
    if (!Glow::fits(width, height) || SDL_GetRendererInfo(renderer, &info) != 0 ||
        !(info.flags & SDL_RENDERER_TARGETTEXTURE))
        return nullptr;
    // Owned from here on, so any early return below also destroys the textures made so far.
    std::unique_ptr<GpuGlow> made(new GpuGlow(renderer));
    // REV_SUBTRACT is dst - src in SDL's OpenGL renderers.
    made->subtract = rgbBlend(SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE, SDL_BLENDOPERATION_REV_SUBTRACT);
    made->add = rgbBlend(SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE, SDL_BLENDOPERATION_ADD);
    // Gives source x target + target, so filling with white, which counts as 1, adds the target to
    // itself.
    made->doubling = rgbBlend(SDL_BLENDFACTOR_DST_COLOR, SDL_BLENDFACTOR_ONE, SDL_BLENDOPERATION_ADD);
    SDL_BlendMode previous = SDL_BLENDMODE_NONE;
    SDL_GetRenderDrawBlendMode(renderer, &previous);
    // Setting each mode is the test: SDL refuses a custom blend the renderer cannot do. The
    // caller's mode is put back before the result is looked at.
    const bool blends = SDL_SetRenderDrawBlendMode(renderer, made->subtract) == 0 &&
                        SDL_SetRenderDrawBlendMode(renderer, made->add) == 0 &&
                        SDL_SetRenderDrawBlendMode(renderer, made->doubling) == 0;
    SDL_SetRenderDrawBlendMode(renderer, previous);
    if (!blends)
        return nullptr;
    const bool levels = made->makeLevel(made->lit, width, height) &&
                        made->makeLevel(made->half, width / 2, height / 2) &&
                        made->makeLevel(made->quarter, width / 4, height / 4) &&
                        made->makeLevel(made->eighth, width / 8, height / 8) &&
                        made->makeLevel(made->sixteenth, width / 16, height / 16) &&
                        made->makeLevel(made->weighedQuarter, width / 4, height / 4) &&
                        made->makeLevel(made->acrossQuarter, width / 4, height / 4) &&
                        made->makeLevel(made->narrow, width / 4, height / 4) &&
                        made->makeLevel(made->weighedSixteenth, width / 16, height / 16) &&
                        made->makeLevel(made->acrossSixteenth, width / 16, height / 16) &&
                        made->makeLevel(made->wide, width / 16, height / 16) &&
                        made->makeLevel(made->mixed, width / 4, height / 4);
    if (!levels) {
        std::fprintf(stderr, "Kavoryn: no glow on this renderer: %s\n", SDL_GetError());
        return nullptr;
    }
    return made;
}

GpuGlow::~GpuGlow() {
    for (Level* level : {&lit, &half, &quarter, &eighth, &sixteenth, &weighedQuarter, &acrossQuarter, &narrow,
                         &weighedSixteenth, &acrossSixteenth, &wide, &mixed})
        if (level->texture)
            SDL_DestroyTexture(level->texture);
}

bool GpuGlow::makeLevel(Level& level, int width, int height) {
    level.texture =
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, width, height);
    level.width = width;
    level.height = height;
    // Linear: a draw at half the size then averages each 2 x 2 block, and one at four times
    // the size is the bilinear enlargement Glow computes; 1:1 draws sample texel centres.
    return level.texture && SDL_SetTextureScaleMode(level.texture, SDL_ScaleModeLinear) == 0;
}

// Makes level the target and clears it to opaque black, the base blurInto's additions start from.
// It leaves the draw blend mode at none, so callers set their own blend for fills after this call,
// not before.
bool GpuGlow::target(const Level& level) {
    if (SDL_SetRenderTarget(renderer, level.texture) != 0)
        return false;
    SDL_RenderSetClipRect(renderer, nullptr);
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    return SDL_RenderClear(renderer) == 0;
}

bool GpuGlow::copyToFit(SDL_Texture* from, const Level& to) {
    if (!target(to))
        return false;
    // A texture keeps its blend mode and colour mod between draws, and weighAndBlur may have
    // dimmed this one, so both are reset.
    SDL_SetTextureBlendMode(from, SDL_BLENDMODE_NONE);
    SDL_SetTextureColorMod(from, 255, 255, 255);
    return SDL_RenderCopy(renderer, from, nullptr, nullptr) == 0;
}

bool GpuGlow::blurInto(const Level& from, const Level& to, int dx, int dy) {
    if (!target(to))
        return false;
    SDL_SetTextureBlendMode(from.texture, add);
    // Each draw adds the level scaled by one tap. The taps total 255, so a flat area keeps about
    // its brightness, though every draw is rounded on its own where Glow rounds the sum once.
    bool drawn = true;
    for (int k = 0; k < 5; ++k) {
        const Uint8 tap = Uint8(GlowSteps::kBlurTaps[k]);
        SDL_SetTextureColorMod(from.texture, tap, tap, tap);
        // Tap k reads the pixel k - 2 away: the level drawn shifted the other way. What leaves
        // the target is lost, as Glow counts black beyond the edge.
        const SDL_Rect shifted = {(2 - k) * dx, (2 - k) * dy, from.width, from.height};
        // The draw comes before && drawn, so a failed tap is remembered without skipping the rest.
        drawn = SDL_RenderCopy(renderer, from.texture, nullptr, &shifted) == 0 && drawn;
    }
    return drawn;
}

bool GpuGlow::weighAndBlur(const Level& from, int factor, int doublings, const Level& to) {
    // The width tells the two blurred levels apart. Each has its own scratch, because these copies
    // fill a whole target and so need one of exactly the level's size.
    const Level& weighed = from.width == quarter.width ? weighedQuarter : weighedSixteenth;
    const Level& across = from.width == quarter.width ? acrossQuarter : acrossSixteenth;
    if (!target(weighed))
        return false;
    SDL_SetTextureBlendMode(from.texture, SDL_BLENDMODE_NONE);
    SDL_SetTextureColorMod(from.texture, Uint8(factor), Uint8(factor), Uint8(factor));
    bool drawn = SDL_RenderCopy(renderer, from.texture, nullptr, nullptr) == 0;
    // The factor was applied by the copy's colour mod; each white fill now doubles the result,
    // clamped at full: 100 becomes 200, then 255.
    SDL_SetRenderDrawBlendMode(renderer, doubling);
    SDL_SetRenderDrawColor(renderer, 255, 255, 255, 255);
    for (int d = 0; d < doublings; ++d)
        drawn = SDL_RenderFillRect(renderer, nullptr) == 0 && drawn;
    return drawn && blurInto(weighed, across, 1, 0) && blurInto(across, to, 0, 1);
}

bool GpuGlow::gather(SDL_Texture* screen) {
    const Glow::Look& look = Glow::kLook;
    bool drawn = copyToFit(screen, lit); // the same size: a copy
    // Set after copyToFit, which resets the draw blend. The fill takes the threshold off every
    // channel, stopping at 0: with 128, 200 becomes 72 and 90 becomes 0. This has to precede the
    // halvings, or small bright spots would average away.
    SDL_SetRenderDrawBlendMode(renderer, subtract);
    SDL_SetRenderDrawColor(renderer, look.threshold, look.threshold, look.threshold, 255);
    drawn = drawn && SDL_RenderFillRect(renderer, nullptr) == 0;
    drawn = drawn && copyToFit(lit.texture, half) && copyToFit(half.texture, quarter) &&
            copyToFit(quarter.texture, eighth) && copyToFit(eighth.texture, sixteenth);
    drawn = drawn && weighAndBlur(quarter, look.narrowFactor, look.narrowDoublings, narrow) &&
            weighAndBlur(sixteenth, look.wideFactor, look.wideDoublings, wide);
    drawn = drawn && copyToFit(narrow.texture, mixed); // the same size: a copy
    // mixed is still the target after the copy above, so wide is stretched to four times its size
    // and added onto narrow.
    if (drawn) {
        SDL_SetTextureBlendMode(wide.texture, add);
        SDL_SetTextureColorMod(wide.texture, 255, 255, 255);
        drawn = SDL_RenderCopy(renderer, wide.texture, nullptr, nullptr) == 0;
    }
    // Reached on failure too, so the caller gets the default target back either way.
    SDL_SetRenderTarget(renderer, nullptr);
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
    return drawn;
}

void GpuGlow::addOnto(const SDL_Rect& picture) {
    // Draws onto whatever target is current, so the picture must already be there. The addition
    // stretches mixed over the given rectangle, whatever its size on screen.
    SDL_SetTextureBlendMode(mixed.texture, add);
    SDL_SetTextureColorMod(mixed.texture, 255, 255, 255);
    SDL_RenderCopy(renderer, mixed.texture, nullptr, &picture);
}
