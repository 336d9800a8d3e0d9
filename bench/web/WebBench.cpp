// The browser build's benchmark entry (bench.html): the desktop benchmark's crowded game frame,
// timed inside the module on the headless kit, so the page can add what showing a frame costs.
#include "GameFrames.h"
#include "platform/kit/HeadlessKit.h"

#include <emscripten.h>

extern "C" {

// Median ns of `runs` game frames with `enemies` in the arena, the ship moving and firing.
EMSCRIPTEN_KEEPALIVE double kvBenchGameFrameNs(int enemies, int runs) {
    static HeadlessKit headless;
    installKit(&headless);
    double ns = 0;
    {
        DataFolder folder; // a scratch folder: nothing written beside the data
        ns = medianGameFrameNs(enemies, runs, FrameWay::Game);
    }
    installKit(nullptr);
    return ns;
}

} // extern "C"
