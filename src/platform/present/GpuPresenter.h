// GpuPresenter: presents through an SDL renderer, the buffer uploaded to a streaming texture
// each frame, lit by GpuGlow when glowing, and texts drawn as textures over it. The path for machines whose
// OpenGL is hardware accelerated, or any renderer KAVORYN_PRESENT=gpu asks for. Owned by SdlKit.
#pragma once

#include "platform/present/GpuGlow.h"
#include "platform/present/Presenter.h"

#include <memory>

class GpuPresenter : public Presenter {
  public:
    // Null (with the reason on standard error) when the window can have no renderer at all.
    static std::unique_ptr<GpuPresenter> create(SDL_Window* window, int bufferWidth, int bufferHeight);
    ~GpuPresenter() override;

    const char* name() const override { return "gpu"; }
    bool compose(const std::uint8_t* buffer, const std::vector<Text>& texts) override;
    bool show() override;
    SDL_Renderer* textRenderer() const override { return renderer; }
    void windowResized() override { chooseScaleMode(); }
    bool deviceReset() override;
    bool vsyncClaimed() const override;
    void outputSize(int& width, int& height) const override;
    bool readBack(std::vector<std::uint32_t>& pixels, int& width, int& height) override;
    bool setGlow(bool on) override;
    bool glowing() const override { return glowOn; }

    // The OpenGL renderer string ("llvmpipe (LLVM 15.0.6, 256 bits)", a GPU's name...), or empty
    // when the renderer is not OpenGL.
    std::string glRendererName() const;
    SDL_Renderer* sdlRenderer() const { return renderer; }

  private:
    GpuPresenter(SDL_Window* window, int bufferWidth, int bufferHeight)
        : Presenter(window, bufferWidth, bufferHeight) {}
    bool createScreenTexture();
    void chooseScaleMode();
    void draw(const std::vector<Text>& texts);

    SDL_Renderer* renderer = nullptr;     // owned
    SDL_Texture* screenTexture = nullptr; // owned; ARGB8888, the size of the buffer
    std::unique_ptr<GpuGlow> glow;        // made the first time glow is turned on; its textures
                                          // go before the renderer
    bool glowOn = false;
    // What the last present showed, so readBack can draw it again: reading the back buffer after
    // a swap is undefined in OpenGL.
    const std::uint8_t* lastBuffer = nullptr; // the kit's buffer
    std::vector<Text> lastTexts;
};
