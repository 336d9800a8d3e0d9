#include "platform/sdl/DisplayProbe.h"

// A Windows session always has a desktop to show the window on; SDL's own failure to open one is
// reported by the kit as any other.
bool DisplayProbe::visibleDriver(const std::string& driver) {
    return !driver.empty() && driver != "offscreen" && driver != "dummy";
}

bool DisplayProbe::available(std::string&) {
    return true;
}

void DisplayProbe::release() {}
