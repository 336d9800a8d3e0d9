/*
 * Turns a requested mode into a working presenter by trying the candidates in order and keeping
 * the first that can be made. The automatic choice goes from cheap checks to costly ones: video
 * driver name, render node, then a real renderer whose OpenGL name is inspected. The caller's
 * window is passed by reference because a rejected or failed renderer attempt replaces it before
 * the window surface is tried.
 */
#include "platform/present/PresentPath.h"

#include "platform/present/GpuPresenter.h"
#include "platform/present/SurfacePresenter.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>

PresentPath::Mode PresentPath::requested(const char* value) {
    if (!value || !*value || strcasecmp(value, "auto") == 0)
        return Mode::Auto;
    if (strcasecmp(value, "software") == 0)
        return Mode::Software;
    if (strcasecmp(value, "gpu") == 0)
        return Mode::Gpu;
    std::fprintf(stderr, "Kavoryn: KAVORYN_PRESENT=%s is not software, gpu or auto; choosing by itself\n",
                 value);
    return Mode::Auto;
}

bool PresentPath::hasRenderNode(const std::string& folder) {
    std::error_code error;
    // With the error code, a folder that cannot be opened gives an empty loop and so false, not an
    // exception. The match is on the prefix: renderD128 counts, card0 does not.
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        if (entry.path().filename().string().rfind("renderD", 0) == 0)
            return true;
    return false;
}

bool PresentPath::isSoftwareRasteriser(const std::string& glRenderer) {
    std::string name = glRenderer;
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    // The name is lower-cased by now, so these must be too. An empty name, as from a renderer that
    // is not OpenGL, matches none, and create keeps that presenter.
    for (const char* software : {"llvmpipe", "softpipe", "swrast", "software rasterizer"})
        if (name.find(software) != std::string::npos)
            return true;
    return false;
}

std::unique_ptr<Presenter> PresentPath::create(SDL_Window*& window,
                                               const std::function<SDL_Window*()>& makeWindow,
                                               int bufferWidth, int bufferHeight, Mode mode) {
    if (!window)
        return nullptr;
    if (mode == Mode::Auto) {
        // SDL's dummy and offscreen drivers have no GPU to offer, nor does a machine without a
        // render node; only where one exists is OpenGL loaded to ask what it really is.
        const char* driver = SDL_GetCurrentVideoDriver();
        const bool mayHaveGpu = driver && std::strcmp(driver, "dummy") != 0 &&
                                std::strcmp(driver, "offscreen") != 0 && hasRenderNode();
        if (mayHaveGpu) {
            std::unique_ptr<GpuPresenter> gpu = GpuPresenter::create(window, bufferWidth, bufferHeight);
            if (gpu && !isSoftwareRasteriser(gpu->glRendererName()))
                return gpu;
            // The presenter's destructor destroys the renderer made for this window, so it must
            // run before the window goes.
            gpu.reset();
            SDL_DestroyWindow(window);
            window = makeWindow();
            if (!window)
                return nullptr;
        }
        // Also skips the Gpu branch below.
        mode = Mode::Software;
    }
    if (mode == Mode::Gpu) {
        if (std::unique_ptr<GpuPresenter> gpu = GpuPresenter::create(window, bufferWidth, bufferHeight))
            return gpu;
        std::fprintf(stderr, "Kavoryn: no GPU renderer; presenting through the window surface\n");
        SDL_DestroyWindow(window);
        window = makeWindow();
        if (!window)
            return nullptr;
    }
    // Software mode can therefore still end with a GpuPresenter.
    if (std::unique_ptr<SurfacePresenter> surface =
            SurfacePresenter::create(window, bufferWidth, bufferHeight))
        return surface;
    // A window system without surfaces may still draw through a renderer.
    return GpuPresenter::create(window, bufferWidth, bufferHeight);
}
