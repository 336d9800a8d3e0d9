#include "platform/sdl/SdlFramePacer.h"

#include <algorithm>
#include <thread>

SdlFramePacer::SdlFramePacer() : SdlFramePacer(Time{}) {}

SdlFramePacer::SdlFramePacer(Time t) : time(std::move(t)) {
    if (!time.sleepUntil)
        time.sleepUntil = [](Clock::time_point until) { std::this_thread::sleep_until(until); };
}

void SdlFramePacer::start(int refreshHz, bool vsyncClaimed) {
    if (refreshHz <= 0)
        refreshHz = 60;
    period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / refreshHz));
    trustVsync = vsyncClaimed;
    restart();
}

void SdlFramePacer::restart() {
    haveMoment = false;
    frameStarted = false;
    framesMeasured = 0;
    work.fill(Clock::duration::zero());
}

SdlFramePacer::Clock::duration SdlFramePacer::lead() const {
    // The slow frames' work, and a little more: a frame that needs more than its lead is late by
    // the difference, so the lead follows the slow frames, not the usual ones. Not the slowest:
    // one frame in a second that the system held up would keep every input of that second waiting
    // for it (a third of a period more here, beside busy programs). The third-slowest of the last
    // sixty: a frame beyond it and the margin is rare, and is late only by its own excess, which
    // shows as a late present only where it passes a fifth of a period.
    std::array<Clock::duration, kMeasuredFrames> sorted = work;
    const auto slow = sorted.begin() + (kMeasuredFrames - kSlowerFrames - 1);
    std::nth_element(sorted.begin(), slow, sorted.end());
    return std::min<Clock::duration>(kLeastLead + *slow, period / 2);
}

void SdlFramePacer::waitToPresent() {
    const Clock::time_point now = time.now();
    if (frameStarted) {
        work[std::size_t(workNext)] = now - frameStart;
        workNext = (workNext + 1) % kMeasuredFrames;
        frameStarted = false;
    }
    if (trustVsync || !haveMoment)
        return;
    // Later than half a period: present now and start a new grid from here, rather than present
    // the next frames in a hurry to catch up.
    if (now - moment > period / 2)
        haveMoment = false;
    else if (now < moment)
        time.sleepUntil(moment);
}

void SdlFramePacer::framePresented() {
    const Clock::time_point now = time.now();
    if (trustVsync) {
        // Real vsync cannot run faster than the refresh; a quarter faster means it is not waiting.
        if (framesMeasured == 0)
            measureStart = now;
        if (++framesMeasured > kMeasuredFrames) {
            if (now - measureStart < period * kMeasuredFrames * 3 / 4)
                trustVsync = false;
            framesMeasured = 0;
        }
        if (trustVsync)
            return;
    }
    // Whole periods from the first moment: the average rate stays exact however long a present
    // or a sleep takes.
    if (!haveMoment)
        moment = now;
    haveMoment = true;
    moment += period;
}

void SdlFramePacer::waitToStartFrame() {
    frameStart = time.now();
    frameStarted = true;
    if (trustVsync || !haveMoment)
        return;
    const Clock::time_point begin = moment - lead();
    if (frameStart >= begin)
        return;
    // The frame's time counts from the moment it was meant to start, so that a sleep that ends
    // late (the machine busy) lengthens the lead as a slow frame does.
    frameStart = begin;
    time.sleepUntil(begin);
}
