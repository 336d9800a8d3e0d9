// DisplayProbe: asks SDL, before the game starts, whether there is a screen to play on. With no
// X11 or Wayland display SDL would fall back to its offscreen driver and the game would run
// unseen; main stops instead with one clear line. A driver named in SDL_VIDEODRIVER (the tests'
// dummy driver) is taken as the user's choice and not questioned.
#pragma once

#include <string>

class DisplayProbe {
  public:
    // True when a display was found or a driver is named; otherwise false with a one-line reason.
    // A display found stays open (SDL's video subsystem started) until release(), so the kit's
    // start only adds a reference: SDL would otherwise unload and reload its X11 libraries
    // between the two, and a second connection made that way has been seen to fail, leaving the
    // game without a window.
    static bool available(std::string& reason);
    // Lets go of the video subsystem available() kept; called by main once the kit is gone.
    static void release();

    // Whether SDL's driver of that name shows a window someone can see.
    static bool visibleDriver(const std::string& driver);
};
