/*
 * Recognises F11 and Alt+Enter and switches an SDL window between windowed and desktop fullscreen.
 * The current state is read from the window's own flags, so no copy of it can go stale.
 */
#include "platform/FullscreenToggle.h"

#include <cstdio>

bool FullscreenToggle::isToggle(const SDL_KeyboardEvent& key) {
    // Auto-repeat is ignored, or holding the key down would flip the window back and forth.
    if (key.type != SDL_KEYDOWN || key.repeat) return false;
    const SDL_Keycode code = key.keysym.sym;
    const Uint16 mod = key.keysym.mod;
    if (code == SDLK_F11) return true;
    const bool enter = code == SDLK_RETURN || code == SDLK_KP_ENTER || code == SDLK_RETURN2;
    return enter && (mod & KMOD_ALT) && !(mod & (KMOD_CTRL | KMOD_SHIFT | KMOD_GUI));
}

bool FullscreenToggle::isFullscreen(SDL_Window* window) {
    // The desktop flag includes the SDL_WINDOW_FULLSCREEN bit, so testing for non-zero would also
    // accept exclusive fullscreen.
    return window && (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP;
}

bool FullscreenToggle::toggle(SDL_Window* window) {
    if (!window) return false;
    // SDL remembers the windowed size and place and gives them back on the way out.
    const Uint32 flags = isFullscreen(window) ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP;
    if (SDL_SetWindowFullscreen(window, flags) != 0) {
        std::fprintf(stderr, "Kavoryn: cannot switch fullscreen: %s\n", SDL_GetError());
        return false;
    }
    return true;
}
