#include "platform/present/GpuPresenter.h"

#include <cstdio>
#include <cstring>

std::unique_ptr<GpuPresenter> GpuPresenter::create(SDL_Window* window, int bufferWidth, int bufferHeight) {
    std::unique_ptr<GpuPresenter> made(new GpuPresenter(window, bufferWidth, bufferHeight));
    SDL_Renderer*& renderer = made->renderer;
    renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!renderer)
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_PRESENTVSYNC);
    if (!renderer)
        renderer = SDL_CreateRenderer(window, -1, 0);
    if (!renderer) {
        std::fprintf(stderr, "Kavoryn: cannot draw into the window: %s\n", SDL_GetError());
        return nullptr;
    }
    if (!made->createScreenTexture())
        return nullptr;
    return made;
}

GpuPresenter::~GpuPresenter() {
    glow.reset();
    if (screenTexture)
        SDL_DestroyTexture(screenTexture);
    if (renderer)
        SDL_DestroyRenderer(renderer);
}

bool GpuPresenter::createScreenTexture() {
    screenTexture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                      bufferWidth, bufferHeight);
    if (!screenTexture) {
        std::fprintf(stderr, "Kavoryn: cannot make the screen texture: %s\n", SDL_GetError());
        return false;
    }
    chooseScaleMode(); // alpha is ignored: a new texture's blend mode is none
    return true;
}

void GpuPresenter::chooseScaleMode() {
    // Enlarged, whole pixels keep the picture crisp; reduced, nearest sampling would drop
    // whole rows and columns (thin lines flicker away), so blend them instead.
    if (screenTexture)
        SDL_SetTextureScaleMode(screenTexture,
                                letterbox().reduced() ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
}

bool GpuPresenter::deviceReset() {
    if (screenTexture)
        SDL_DestroyTexture(screenTexture);
    screenTexture = nullptr;
    lastTexts.clear(); // their textures are gone with the device
    const bool wasGlowing = glowOn;
    glow.reset();
    glowOn = false;
    if (!createScreenTexture())
        return false;
    setGlow(wasGlowing);
    return true;
}

bool GpuPresenter::setGlow(bool on) {
    if (on && !glow) {
        glow = GpuGlow::create(renderer, bufferWidth, bufferHeight);
        if (!glow)
            std::fprintf(stderr, "Kavoryn: this renderer cannot draw the glow; it stays off\n");
    }
    glowOn = on && glow;
    return glowOn == on;
}

bool GpuPresenter::vsyncClaimed() const {
    SDL_RendererInfo info;
    return SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_PRESENTVSYNC) &&
           std::strcmp(info.name, "software") != 0; // it claims vsync but never waits
}

void GpuPresenter::outputSize(int& width, int& height) const {
    width = height = 0;
    SDL_GetRendererOutputSize(renderer, &width, &height);
}

void GpuPresenter::draw(const std::vector<Text>& texts) {
    const Letterbox box = letterbox();
    // The light is drawn into the glow's own textures first: they are the targets until then.
    const bool lit = glowOn && glow->gather(screenTexture);
    SDL_RenderSetClipRect(renderer, nullptr);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255); // the letterbox bars
    SDL_RenderClear(renderer);
    if (box.empty())
        return;
    const SDL_Rect picture = {box.x, box.y, box.width, box.height};
    SDL_RenderCopy(renderer, screenTexture, nullptr, &picture);
    if (lit)
        glow->addOnto(picture);
    SDL_RenderSetClipRect(renderer, &picture); // a text running off the buffer stays off the bars
    for (const Text& t : texts) {
        const SdlTextCache::Entry& image = *t.image;
        SDL_Rect where;
        box.bufferToOutput(t.x, t.y, image.bufferWidth, image.bufferHeight, where.x, where.y, where.w,
                           where.h);
        // Rasterised for this very picture: copied pixel for pixel. Otherwise (a buffer-size text,
        // or one made for the size before a resize) scaled into its box.
        if (image.atOutputScale() && image.pictureWidth == box.width && image.pictureHeight == box.height) {
            where.w = image.width;
            where.h = image.height;
        }
        SDL_RenderCopy(renderer, image.texture, nullptr, &where);
    }
}

bool GpuPresenter::compose(const std::uint8_t* buffer, const std::vector<Text>& texts) {
    if (!screenTexture)
        return false;
    SDL_UpdateTexture(screenTexture, nullptr, buffer, bufferWidth * 4);
    draw(texts);
    lastBuffer = buffer;
    lastTexts = texts;
    return true;
}

bool GpuPresenter::show() {
    SDL_RenderPresent(renderer);
    return true;
}

bool GpuPresenter::readBack(std::vector<std::uint32_t>& pixels, int& width, int& height) {
    outputSize(width, height);
    if (!lastBuffer || width <= 0 || height <= 0)
        return false;
    draw(lastTexts); // the texture still holds the last upload
    pixels.assign(std::size_t(width) * height, 0);
    if (SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), width * 4) != 0)
        return false;
    for (auto& p : pixels)
        p &= 0xFFFFFF;
    return true;
}

std::string GpuPresenter::glRendererName() const {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) != 0 || std::strncmp(info.name, "opengl", 6) != 0)
        return {};
    // The renderer made its context current on this thread.
    using GetString = const unsigned char* (*)(unsigned int);
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned int kGlRenderer = 0x1F01; // GL_RENDERER
    const unsigned char* name = getString ? getString(kGlRenderer) : nullptr;
    return name ? reinterpret_cast<const char*>(name) : "";
}
