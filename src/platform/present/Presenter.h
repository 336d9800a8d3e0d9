// Presenter: how a finished frame reaches the window. The kit hands it the game's buffer and the
// texts of the frame; it shows the buffer letterboxed (see Letterbox) with the texts laid over it,
// and never writes into the buffer. Owned by SdlKit, one per window, made by PresentPath. Every
// presenter shows the same picture at the same place, so the pointer maps the same way on all.
#pragma once

#include "platform/present/Letterbox.h"
#include "platform/present/SdlTextCache.h"

#include <SDL.h>

#include <cstdint>
#include <vector>

class Presenter {
  public:
    // A rasterised text, the top-left of its buffer-size image in buffer pixels (an image
    // rasterised at the output's scale fills that image's box as the picture shows it).
    struct Text {
        int x, y;
        const SdlTextCache::Entry* image; // owned by the kit's text cache
    };

    Presenter(SDL_Window* window, int bufferWidth, int bufferHeight)
        : window(window), bufferWidth(bufferWidth), bufferHeight(bufferHeight) {}
    virtual ~Presenter() = default;
    Presenter(const Presenter&) = delete;
    Presenter& operator=(const Presenter&) = delete;

    // "gpu" or "software", as KAVORYN_PRESENT names them.
    virtual const char* name() const = 0;
    // Makes the window's next picture of buffer (bufferWidth x bufferHeight B,G,R,A pixels) with
    // texts over it, without showing it yet. False when it could not be made this time (the next
    // frame tries again).
    virtual bool compose(const std::uint8_t* buffer, const std::vector<Text>& texts) = 0;
    // Shows the picture compose made; called only after a compose that succeeded. Apart from the
    // other, it can wait for the frame's moment with the work already done, so that the moment it
    // is shown depends on nothing but the wait.
    virtual bool show() = 0;
    bool present(const std::uint8_t* buffer, const std::vector<Text>& texts) {
        return compose(buffer, texts) && show();
    }
    // The renderer text images must be textures of, or null when they stay surfaces.
    virtual SDL_Renderer* textRenderer() const { return nullptr; }
    // Called after the window changed size (fullscreen included).
    virtual void windowResized() {}
    // Called when the GPU lost every texture; false when the presenter cannot go on.
    virtual bool deviceReset() { return true; }
    // Whether presenting waits for the display's refresh by itself.
    virtual bool vsyncClaimed() const { return false; }
    // Turns the glow (see Glow) on or off for the frames presented from now on. False when it
    // cannot be turned on here (this renderer cannot draw it); glow is then off.
    virtual bool setGlow(bool on) { return !on; }
    virtual bool glowing() const { return false; }
    // The window's drawable size in pixels.
    virtual void outputSize(int& width, int& height) const = 0;
    // For tests and tools: the last presented picture, the whole output as 0x00RRGGBB, rows from
    // the top. False when it cannot be read back.
    virtual bool readBack(std::vector<std::uint32_t>& pixels, int& width, int& height) = 0;

    Letterbox letterbox() const {
        int w = 0, h = 0;
        outputSize(w, h);
        return Letterbox(bufferWidth, bufferHeight, w, h);
    }

  protected:
    SDL_Window* window;            // owned by the kit
    int bufferWidth, bufferHeight; // pixels
};
