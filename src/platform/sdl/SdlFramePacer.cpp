#include "platform/sdl/SdlFramePacer.h"

#include <SDL_timer.h>

void SdlFramePacer::start(int refreshHz, bool vsyncClaimed) {
    if (refreshHz <= 0) refreshHz = 60;
    period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / refreshHz));
    trustVsync = vsyncClaimed;
    restart();
}

void SdlFramePacer::framePresented() {
    const Clock::time_point now = Clock::now();
    if (trustVsync) {
        // Real vsync cannot run faster than the refresh; a quarter faster means it is not waiting.
        if (framesMeasured == 0) measureStart = now;
        if (++framesMeasured > kMeasuredFrames) {
            if (now - measureStart < period * kMeasuredFrames * 3 / 4) trustVsync = false;
            framesMeasured = 0;
        }
        if (trustVsync) return;
    }
    // A deadline that advances by whole periods keeps the average rate exact although SDL_Delay
    // only sleeps whole milliseconds; after falling behind, start afresh instead of racing.
    if (!haveDeadline || now - deadline > period) deadline = now;
    haveDeadline = true;
    deadline += period;
    const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count();
    if (wait > 0) SDL_Delay(Uint32(wait));
}
