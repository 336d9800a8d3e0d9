#include "platform/DisplayProbe.h"

#include <SDL.h>

#include <cstdlib>

namespace {

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

} // namespace

bool DisplayProbe::visibleDriver(const std::string& driver) {
    return !driver.empty() && driver != "offscreen" && driver != "dummy";
}

bool DisplayProbe::available(std::string& reason) {
    if (!environment("SDL_VIDEODRIVER").empty()) return true;
    // Only the drivers the environment points at: left to itself SDL would also try Wayland's
    // default socket (which prints its own complaint when there is none) and then offscreen.
    const std::string x11 = environment("DISPLAY"), wayland = environment("WAYLAND_DISPLAY");
    std::string drivers;
    if (!wayland.empty()) drivers = "wayland";
    if (!x11.empty()) drivers += drivers.empty() ? "x11" : ",x11";
    if (drivers.empty()) {
        reason = "Kavoryn needs a graphical display: DISPLAY and WAYLAND_DISPLAY are not set";
        return false;
    }
    std::string driver;
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, drivers.c_str(), SDL_HINT_OVERRIDE);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
        if (const char* current = SDL_GetCurrentVideoDriver()) driver = current;
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    if (visibleDriver(driver)) {
        // The kit opens the driver that answered here, so a display that fails later is an error
        // the kit reports rather than a silent fall back to an invisible offscreen window.
        SDL_SetHint(SDL_HINT_VIDEODRIVER, driver.c_str());
        return true;
    }
    reason = "Kavoryn needs a graphical display and cannot open " +
             (x11.empty() ? "WAYLAND_DISPLAY " + wayland
                          : wayland.empty() ? "DISPLAY " + x11 : "DISPLAY " + x11 + " nor WAYLAND_DISPLAY " + wayland);
    return false;
}
