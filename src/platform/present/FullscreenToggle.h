// FullscreenToggle: F11 and Alt+Enter switch the window between its windowed size and borderless
// fullscreen on the display it is on (the desktop's own mode, so nothing flickers or changes
// resolution); the presenter letterboxes the picture either way. Owned by SdlKit. The keys still
// reach the game as any other key: the game has no use for them.
#pragma once

#include <SDL.h>

class FullscreenToggle {
  public:
    // Whether a key press is the toggle: F11, or Enter (either one) with Alt and no other
    // modifier; a held key's repeats are not.
    static bool isToggle(const SDL_KeyboardEvent& key);
    // Switches window over; false (the window unchanged) when the window system refused.
    bool toggle(SDL_Window* window);
    static bool isFullscreen(SDL_Window* window);

  private:
    int windowedWidth = 0, windowedHeight = 0; // window units, before going fullscreen
};
