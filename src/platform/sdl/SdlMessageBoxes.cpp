#include "platform/sdl/SdlMessageBoxes.h"

#include "platform/sdl/DisplayProbe.h"

#include <SDL.h>

bool SdlMessageBoxes::canShow() {
    // The driver in use once video started; before that, the one the environment names. With
    // neither, SDL picks X11 or Wayland from the display variables DisplayProbe already checked.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver)
        driver = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    return !driver || DisplayProbe::visibleDriver(driver);
}

bool SdlMessageBoxes::showFailure(const std::string& reason) {
    if (!canShow())
        return false;
    const std::string text = "Kavoryn cannot start:\n" + reason;
    return SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Kavoryn cannot start", text.c_str(), nullptr) == 0;
}
