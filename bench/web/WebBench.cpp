// The browser build's benchmark entry (bench.html): the desktop benchmark's crowded game frame,
// timed inside the module on the headless kit, its game thread's share alone, and what showing a
// frame costs through the browser kit, so the page can tell where a frame's time goes.
#include "GameFrames.h"
#include "platform/kit/HeadlessKit.h"
#include "platform/web/WebKit.h"

#include <emscripten.h>

#include <algorithm>
#include <vector>

namespace {
double medianFrameNs(int enemies, int runs, FrameWay way) {
    static HeadlessKit headless;
    installKit(&headless);
    double ns = 0;
    {
        DataFolder folder; // a scratch folder: nothing written beside the data
        ns = medianGameFrameNs(enemies, runs, way);
    }
    installKit(nullptr);
    return ns;
}
} // namespace

extern "C" {

// Median ns of `runs` game frames with `enemies` in the arena, the ship moving and firing.
EMSCRIPTEN_KEEPALIVE double kvBenchGameFrameNs(int enemies, int runs) {
    return medianFrameNs(enemies, runs, FrameWay::Game);
}

// The same frames with the recorded pictures left unwritten: the game's update alone.
EMSCRIPTEN_KEEPALIVE double kvBenchGameLogicNs(int enemies, int runs) {
    return medianFrameNs(enemies, runs, FrameWay::GameLogic);
}

// Median ns of the browser kit showing a 1280 x 720 frame: the swizzle in the module and whatever
// the page's present does (bench.js swaps a stub and the real stage in).
EMSCRIPTEN_KEEPALIVE double kvBenchShowNs(int runs) {
    WebKit web;
    int w = 1280, h = 720;
    web.openScreen(w, h);
    web.update(); // the first update shows nothing
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const double a = emscripten_get_now();
        web.update();
        times.push_back((emscripten_get_now() - a) * 1e6);
    }
    std::nth_element(times.begin(), times.begin() + times.size() / 2, times.end());
    return times[times.size() / 2];
}

} // extern "C"
