// PresentPath: picks how frames reach the screen on this machine. A GPU texture where OpenGL is
// hardware accelerated; the window surface where the only OpenGL is a software rasteriser, or
// there is none (software OpenGL costs a third of a core and 400 ms of start-up for what a copy
// does better). KAVORYN_PRESENT=software|gpu|auto forces the choice when a driver misbehaves.
// Used once by SdlKit when it opens its window.
#pragma once

#include "platform/present/Presenter.h"

#include <functional>
#include <memory>
#include <string>

class PresentPath {
  public:
    enum class Mode { Auto, Software, Gpu };

    // The mode an environment value asks for: "software", "gpu", or "auto", empty or null for the
    // machine's own choice. Anything else is reported on standard error and taken as auto.
    static Mode requested(const char* value);
    // Whether folder (normally /dev/dri) holds a DRM render node, the sign of a GPU driver.
    // Checked before any OpenGL is loaded: without one, OpenGL could only be a software one.
    static bool hasRenderNode(const std::string& folder = "/dev/dri");
    // Whether an OpenGL renderer string names a software rasteriser (llvmpipe, softpipe, swrast).
    static bool isSoftwareRasteriser(const std::string& glRenderer);

    // The presenter for window, a bufferWidth x bufferHeight buffer. May destroy window and put a
    // fresh one made by makeWindow in its place (a window that had OpenGL tried on it keeps
    // traces of it); window is null after a failure. Null when neither path works.
    static std::unique_ptr<Presenter> create(SDL_Window*& window,
                                             const std::function<SDL_Window*()>& makeWindow, int bufferWidth,
                                             int bufferHeight, Mode mode);
};
