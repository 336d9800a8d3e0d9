/*
 * Composes each frame on the CPU in the window's own surface. compose fits the buffer into a
 * letterbox, blackens the bars, puts the picture down with its optional glow and blends the cached
 * text images; show then presents the surface, and readBack copies its pixels out. Buffer-size
 * texts are blended before the picture is scaled, those rasterised at output scale after it.
 * compose and readBack fetch the surface anew, since a resize replaces it.
 */
#include "platform/present/SurfacePresenter.h"

#include <cstdio>
#include <cstring>

namespace {

// Frees a wrapping surface (never the pixels it wraps).
struct SurfaceFree {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceFree>;

SurfacePtr wrap(void* pixels, int width, int height, int pitch) {
    // SDL keeps the pointer instead of copying, so the pixels must outlive the returned surface.
    // The result is null when SDL cannot create it.
    return SurfacePtr(
        SDL_CreateRGBSurfaceWithFormatFrom(pixels, width, height, 32, pitch, SDL_PIXELFORMAT_ARGB8888));
}

// Window surfaces whose pixels are B,G,R,x in memory, as the buffer's are: written directly.
bool sameLayoutAsBuffer(const SDL_Surface* surface) {
    const Uint32 f = surface->format->format;
    // RGB888 is the same 32-bit layout with its top byte unused, so whole pixels can be stored
    // unchanged in either format.
    return f == SDL_PIXELFORMAT_ARGB8888 || f == SDL_PIXELFORMAT_RGB888;
}

} // namespace

std::unique_ptr<SurfacePresenter> SurfacePresenter::create(SDL_Window* window, int bufferWidth,
                                                           int bufferHeight) {
    // SDL may otherwise back the window surface with an OpenGL texture behind our back, loading
    // the very rasteriser this path exists to avoid.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // Fetching the surface now makes an unusable window fail at creation. The hint has to be set
    // before this first fetch, when SDL chooses how to back the surface.
    if (!SDL_GetWindowSurface(window)) {
        std::fprintf(stderr, "Kavoryn: cannot draw into the window: %s\n", SDL_GetError());
        return nullptr;
    }
    return std::unique_ptr<SurfacePresenter>(new SurfacePresenter(window, bufferWidth, bufferHeight));
}

void SurfacePresenter::outputSize(int& width, int& height) const {
    width = height = 0;
    SDL_GetWindowSizeInPixels(window, &width, &height);
}

void SurfacePresenter::scaleNearest(const std::uint32_t* src, int srcWidth, int srcHeight, int srcPitchPixels,
                                    std::uint32_t* dst, int dstWidth, int dstHeight, int dstPitchPixels) {
    if (dstWidth <= 0 || dstHeight <= 0)
        return;
    std::vector<std::uint32_t> column(dstWidth);
    // Takes the source column under each target pixel's centre, (x + 0.5) * srcWidth / dstWidth in
    // whole numbers: from 2 columns to 5 this gives 0, 0, 1, 1, 1. The result stays below
    // srcWidth, and the 64-bit products cannot overflow.
    for (int x = 0; x < dstWidth; ++x)
        column[x] = std::uint32_t((2LL * x + 1) * srcWidth / (2LL * dstWidth));
    // No source row is -1, so row 0 is sampled, and the copy below never reads above dst.
    int previousRow = -1;
    for (int y = 0; y < dstHeight; ++y) {
        const int sy = int((2LL * y + 1) * srcHeight / (2LL * dstHeight));
        std::uint32_t* out = dst + std::size_t(y) * dstPitchPixels;
        if (sy == previousRow) { // an enlarged row repeats the one above
            std::memcpy(out, out - dstPitchPixels, std::size_t(dstWidth) * 4);
            continue;
        }
        const std::uint32_t* in = src + std::size_t(sy) * srcPitchPixels;
        for (int x = 0; x < dstWidth; ++x)
            out[x] = in[column[x]];
        previousRow = sy;
    }
}

void SurfacePresenter::blendTexts(SDL_Surface* target, int originX, int originY, const SDL_Rect& clip,
                                  const std::vector<Text>& texts) {
    // SDL's blitter blends each text's coverage times its alpha over what is there, the same
    // arithmetic its software renderer uses for text textures.
    SDL_SetClipRect(target, &clip);
    for (const Text& t : texts) {
        // Images at output scale are left to blendTextsAtOutputScale, whose test is the opposite
        // one, so no text is drawn twice.
        if (!t.image->surface || t.image->atOutputScale())
            continue;
        SDL_Rect where = {originX + t.x, originY + t.y, t.image->width, t.image->height};
        SDL_BlitSurface(t.image->surface, nullptr, target, &where);
    }
    SDL_SetClipRect(target, nullptr);
}

void SurfacePresenter::blendTextsAtOutputScale(SDL_Surface* target, const Letterbox& box,
                                               const std::vector<Text>& texts) {
    const SDL_Rect picture = {box.x, box.y, box.width, box.height};
    SDL_SetClipRect(target, &picture);
    for (const Text& t : texts) {
        const SdlTextCache::Entry& image = *t.image;
        if (!image.surface || !image.atOutputScale())
            continue;
        SDL_Rect where;
        // The place is worked out from the buffer-size extent, because the image's own width and
        // height are already output pixels.
        box.bufferToOutput(t.x, t.y, image.bufferWidth, image.bufferHeight, where.x, where.y, where.w,
                           where.h);
        if (image.pictureWidth == box.width && image.pictureHeight == box.height) {
            where.w = image.width;
            where.h = image.height;
            SDL_BlitSurface(image.surface, nullptr, target, &where);
        } else { // made for the size before a resize this frame has not caught up with
            SDL_BlitScaled(image.surface, nullptr, target, &where);
        }
    }
    SDL_SetClipRect(target, nullptr);
}

void SurfacePresenter::clearBars(SDL_Surface* target, const Letterbox& box) {
    // The side bars span only the picture's rows, so the four never overlap. An 800 x 600 picture
    // at 100, 50 in a 1000 x 700 target leaves 1000 x 50 above and below and 100 x 600 on either
    // side.
    const SDL_Rect bars[] = {
        {0, 0, target->w, box.y},                                              // above
        {0, box.y + box.height, target->w, target->h - box.y - box.height},    // below
        {0, box.y, box.x, box.height},                                         // left
        {box.x + box.width, box.y, target->w - box.x - box.width, box.height}, // right
    };
    for (const SDL_Rect& bar : bars)
        if (bar.w > 0 && bar.h > 0)
            SDL_FillRect(target, &bar, SDL_MapRGB(target->format, 0, 0, 0));
}

bool SurfacePresenter::setGlow(bool on) {
    // The glow is built when first wanted and kept when switched off, so switching it on again
    // reuses it.
    if (on && !glow && Glow::fits(bufferWidth, bufferHeight))
        glow = std::make_unique<Glow>(bufferWidth, bufferHeight);
    glowOn = on && glow;
    // False only when glow was asked for and the buffer's size does not suit it; switching off
    // always succeeds.
    return glowOn == on;
}

// Writes the picture at buffer size, without scaling. The source rows are packed, while to
// advances by pitch bytes a row.
void SurfacePresenter::putPicture(const std::uint8_t* buffer, std::uint8_t* to, int pitch) {
    const int rowBytes = bufferWidth * 4;
    if (glowOn) {
        glow->gather(buffer, rowBytes);
        glow->addOnto(buffer, rowBytes, to, pitch);
        return;
    }
    // Row by row, since pitch can exceed rowBytes: in a window, the rest of each row belongs to
    // the bars.
    for (int y = 0; y < bufferHeight; ++y)
        std::memcpy(to + std::size_t(y) * pitch, buffer + std::size_t(y) * rowBytes, std::size_t(rowBytes));
}

bool SurfacePresenter::compose(const std::uint8_t* buffer, const std::vector<Text>& texts) {
    SDL_Surface* surface = SDL_GetWindowSurface(window); // a new one after a resize
    if (!surface)
        return false;
    const Letterbox box(bufferWidth, bufferHeight, surface->w, surface->h);
    // Leaves before anything is locked or allocated, so there is nothing to undo.
    if (box.empty())
        return false;

    // Draw straight into the window's pixels where their layout is the buffer's; otherwise
    // into a staging surface that SDL converts from.
    SurfacePtr staging;
    // Declared after staging, whose pixels it may wrap, so that it is destroyed first.
    SurfacePtr target;
    if (sameLayoutAsBuffer(surface)) {
        // The lock comes before pixels is read, as a surface that needs locking only guarantees
        // the pointer while locked.
        if (SDL_MUSTLOCK(surface))
            SDL_LockSurface(surface);
        target = wrap(surface->pixels, surface->w, surface->h, surface->pitch);
    } else {
        staging.reset(
            SDL_CreateRGBSurfaceWithFormat(0, surface->w, surface->h, 32, SDL_PIXELFORMAT_ARGB8888));
        if (staging)
            target = wrap(staging->pixels, staging->w, staging->h, staging->pitch);
    }
    if (!target)
        return false;
    SDL_SetSurfaceBlendMode(target.get(), SDL_BLENDMODE_NONE);
    clearBars(target.get(), box);

    // The pitch in pixels, for arithmetic on 32-bit pointers. With a pitch of 4000 bytes and the
    // box at 100, 50, the picture starts at pixel 50 * 1000 + 100 = 50100.
    const int pitchPixels = target->pitch / 4;
    std::uint32_t* picture =
        static_cast<std::uint32_t*>(target->pixels) + std::size_t(box.y) * pitchPixels + box.x;
    const SDL_Rect pictureRect = {box.x, box.y, box.width, box.height};
    // At one to one no intermediate copy is needed: picture and texts go straight to their place.
    if (box.unscaled()) {
        putPicture(buffer, reinterpret_cast<std::uint8_t*>(picture), target->pitch);
        blendTexts(target.get(), box.x, box.y, pictureRect, texts);
        blendTextsAtOutputScale(target.get(), box, texts);
    } else {
        // Buffer-size texts go onto a copy at buffer size, then the whole picture is scaled as
        // one; texts rasterised at the picture's own scale go over the scaled picture.
        composed.resize(std::size_t(bufferWidth) * bufferHeight * 4);
        // The caller's buffer is const, so texts are blended onto this copy. composed is a member
        // and keeps its memory from frame to frame.
        putPicture(buffer, composed.data(), bufferWidth * 4);
        SurfacePtr copy = wrap(composed.data(), bufferWidth, bufferHeight, bufferWidth * 4);
        if (!copy)
            return false;
        blendTexts(copy.get(), 0, 0, SDL_Rect{0, 0, bufferWidth, bufferHeight}, texts);
        // Nearest sampling would drop whole rows and columns when shrinking, and thin strokes with
        // them, so a reduced picture is filtered linearly. An enlarged one keeps its hard pixel
        // edges.
        if (box.reduced()) {
            SDL_Rect to = pictureRect;
            SDL_SoftStretchLinear(copy.get(), nullptr, target.get(), &to);
        } else {
            scaleNearest(reinterpret_cast<const std::uint32_t*>(composed.data()), bufferWidth, bufferHeight,
                         bufferWidth, picture, box.width, box.height, pitchPixels);
        }
        blendTextsAtOutputScale(target.get(), box, texts);
    }
    // The wrapper points into pixels that may be unlocked next, so it goes first.
    target.reset();
    if (staging)
        SDL_BlitSurface(staging.get(), nullptr, surface, nullptr);
    else if (SDL_MUSTLOCK(surface))
        SDL_UnlockSurface(surface);
    return true;
}

bool SurfacePresenter::show() {
    // SDL refuses a surface that a resize has made stale until it is fetched again, so compose has
    // to run first.
    return SDL_UpdateWindowSurface(window) == 0;
}

bool SurfacePresenter::readBack(std::vector<std::uint32_t>& pixels, int& width, int& height) {
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    if (!surface)
        return false;
    width = surface->w;
    height = surface->h;
    pixels.assign(std::size_t(width) * height, 0);
    // Converts from whatever format the window has into tightly packed rows of width * 4 bytes.
    if (SDL_ConvertPixels(width, height, surface->format->format, surface->pixels, surface->pitch,
                          SDL_PIXELFORMAT_ARGB8888, pixels.data(), width * 4) != 0)
        return false;
    // The top byte carries no colour and may differ between window formats, so it is cleared:
    // 0xFF102030 becomes 0x102030.
    for (auto& p : pixels)
        p &= 0xFFFFFF;
    return true;
}
