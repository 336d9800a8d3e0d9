#include "platform/sdl/DisplayProbe.h"

#include <SDL.h>

#include <cstdlib>

namespace {

bool held = false; // available() kept SDL's video subsystem started

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

} // namespace

bool DisplayProbe::visibleDriver(const std::string& driver) {
    return !driver.empty() && driver != "offscreen" && driver != "dummy";
}

bool DisplayProbe::available(std::string& reason) {
    if (!environment("SDL_VIDEODRIVER").empty())
        return true;
    // Only the drivers the environment points at: left to itself SDL would also try Wayland's
    // default socket (which prints its own complaint when there is none) and then offscreen.
    const std::string x11 = environment("DISPLAY"), wayland = environment("WAYLAND_DISPLAY");
    std::string drivers;
    if (!wayland.empty())
        drivers = "wayland";
    if (!x11.empty())
        drivers += drivers.empty() ? "x11" : ",x11";
    if (drivers.empty()) {
        reason = "Kavoryn needs a graphical display: DISPLAY and WAYLAND_DISPLAY are not set";
        return false;
    }
    std::string driver;
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, drivers.c_str(), SDL_HINT_OVERRIDE);
    const bool started = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    if (started) {
        if (const char* current = SDL_GetCurrentVideoDriver())
            driver = current;
    }
    SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    if (visibleDriver(driver)) {
        // Should the kit ever start video afresh, it opens the driver that answered here rather
        // than falling back to an invisible offscreen window.
        SDL_SetHint(SDL_HINT_VIDEODRIVER, driver.c_str());
        held = true;
        return true;
    }
    if (started)
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    reason = "Kavoryn needs a graphical display and cannot open " +
             (x11.empty()       ? "WAYLAND_DISPLAY " + wayland
              : wayland.empty() ? "DISPLAY " + x11
                                : "DISPLAY " + x11 + " nor WAYLAND_DISPLAY " + wayland);
    return false;
}

void DisplayProbe::release() {
    if (!held)
        return;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    held = false;
}
