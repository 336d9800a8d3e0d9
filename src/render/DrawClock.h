// DrawClock: the clock the drawing threads compare their bands' ends on, in seconds. The steady
// clock, except in the browser's threaded module: there a worker's steady clock is the page's
// shifted by an estimate made when the worker started, off by however long that message took,
// so a band that a helper ended could seem to end milliseconds before or after the caller's and
// the bands be balanced the wrong way. There the browser's clock common to all its threads.
#pragma once

#include <chrono>

#if defined(__EMSCRIPTEN_PTHREADS__)
#include <emscripten.h>

EM_JS(double, kavorynSharedClockMs, (), { return performance.timeOrigin + performance.now(); });
#endif

class DrawClock {
  public:
    static double seconds() {
#if defined(__EMSCRIPTEN_PTHREADS__)
        return kavorynSharedClockMs() / 1000.0;
#else
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
#endif
    }
};
