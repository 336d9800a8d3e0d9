// DisplayProbe: asks SDL, before the game starts, whether there is a screen to play on. With no
// X11 or Wayland display SDL would fall back to its offscreen driver and the game would run
// unseen; main stops instead with one clear line. A driver named in SDL_VIDEODRIVER (the tests'
// dummy driver) is taken as the user's choice and not questioned.
#pragma once

#include <string>

class DisplayProbe {
public:
    // True when a display was found or a driver is named; otherwise false with a one-line reason.
    // Starts SDL's video and quits it again, so the kit later starts it with its own hints.
    static bool available(std::string& reason);

    // Whether SDL's driver of that name shows a window someone can see.
    static bool visibleDriver(const std::string& driver);
};
