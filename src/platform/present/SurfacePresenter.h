// SurfacePresenter: presents without OpenGL, through SDL's window surface (shared-memory images
// under X11). Scales and letterboxes the buffer itself and blends the texts itself, into the
// window surface or, when scaling, into a copy of the buffer first (texts rasterised at the
// picture's own scale: over the scaled picture): the game's buffer is only read; the glow is
// added on the way. The path for machines whose only OpenGL is a software rasteriser, or that have none.
// Owned by SdlKit; the window surface belongs to the window.
#pragma once

#include "platform/present/Glow.h"
#include "platform/present/Presenter.h"

#include <memory>

class SurfacePresenter : public Presenter {
  public:
    // Null (with the reason on standard error) when the window has no surface to draw into.
    static std::unique_ptr<SurfacePresenter> create(SDL_Window* window, int bufferWidth, int bufferHeight);
    ~SurfacePresenter() override = default;

    const char* name() const override { return "software"; }
    bool compose(const std::uint8_t* buffer, const std::vector<Text>& texts) override;
    bool show() override;
    void outputSize(int& width, int& height) const override;
    bool readBack(std::vector<std::uint32_t>& pixels, int& width, int& height) override;
    bool setGlow(bool on) override;
    bool glowing() const override { return glowOn; }

    // Nearest-pixel enlargement of a 32-bit picture, each output pixel taking the source pixel
    // under its centre (as a GPU samples). dst points at the target rectangle's first pixel.
    static void scaleNearest(const std::uint32_t* src, int srcWidth, int srcHeight, int srcPitchPixels,
                             std::uint32_t* dst, int dstWidth, int dstHeight, int dstPitchPixels);

  private:
    SurfacePresenter(SDL_Window* window, int bufferWidth, int bufferHeight)
        : Presenter(window, bufferWidth, bufferHeight) {}
    static void blendTexts(SDL_Surface* target, int originX, int originY, const SDL_Rect& clip,
                           const std::vector<Text>& texts);
    // The texts rasterised at the output's scale, at their places in the picture box shows.
    static void blendTextsAtOutputScale(SDL_Surface* target, const Letterbox& box,
                                        const std::vector<Text>& texts);
    void clearBars(SDL_Surface* target, const Letterbox& box);

    // The buffer (lit when glowing) into rows pitch bytes apart.
    void putPicture(const std::uint8_t* buffer, std::uint8_t* to, int pitch);

    std::vector<std::uint8_t> composed; // buffer plus texts, when the picture is scaled
    std::unique_ptr<Glow> glow;         // made the first time glow is turned on
    bool glowOn = false;
};
