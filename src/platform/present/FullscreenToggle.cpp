/*
 * Recognises the fullscreen shortcuts and switches a window between desktop fullscreen and
 * windowed, reading the current mode from the window itself and keeping the windowed size for the
 * way back.
 */
#include "platform/present/FullscreenToggle.h"

#include <cstdio>

bool FullscreenToggle::isToggle(const SDL_KeyboardEvent& key) {
    // Without the repeat test, holding the key down would flip the mode again and again.
    if (key.type != SDL_KEYDOWN || key.repeat)
        return false;
    const SDL_Keycode code = key.keysym.sym;
    const Uint16 mod = key.keysym.mod;
    if (code == SDLK_F11)
        return true;
    const bool enter = code == SDLK_RETURN || code == SDLK_KP_ENTER || code == SDLK_RETURN2;
    return enter && (mod & KMOD_ALT) && !(mod & (KMOD_CTRL | KMOD_SHIFT | KMOD_GUI));
}

bool FullscreenToggle::isFullscreen(SDL_Window* window) {
    // The desktop flag contains the SDL_WINDOW_FULLSCREEN bit, so a plain nonzero test would also
    // accept exclusive fullscreen.
    return window &&
           (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP;
}

bool FullscreenToggle::toggle(SDL_Window* window) {
    if (!window)
        return false;
    const bool leaving = isFullscreen(window);
    // Read before the switch, since afterwards the window may report its fullscreen size.
    if (!leaving)
        SDL_GetWindowSize(window, &windowedWidth, &windowedHeight);
    if (SDL_SetWindowFullscreen(window, leaving ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
        std::fprintf(stderr, "Kavoryn: cannot switch fullscreen: %s\n", SDL_GetError());
        return false;
    }
    // Window managers put the windowed size back by themselves, but not every video driver does.
    if (leaving && windowedWidth > 0 && windowedHeight > 0)
        SDL_SetWindowSize(window, windowedWidth, windowedHeight);
    return true;
}
