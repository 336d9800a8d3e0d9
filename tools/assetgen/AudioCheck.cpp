/*
 * Reduces a sound to a few figures and tests them against its limits. One pass over the samples
 * gives peak and RMS; loops also have their curvature at the wrap compared with that inside. A
 * failed test doesn't end the run: it clears ok and adds its text to problems, so one report can
 * carry several.
 */
#include "AudioCheck.h"

#include "Synth.h"

#include <algorithm>

SoundReport measureSound(const Pcm& pcm, const SoundLimits& limits) {
    SoundReport r;
    const std::size_t frames = pcm.frames();
    r.seconds = pcm.seconds();
    float peak = 0;
    double sum = 0;
    for (float v : pcm.samples) {
        peak = std::max(peak, std::fabs(v));
        sum += double(v) * v;
    }
    r.peakDb = gainToDb(peak);
    r.rmsDb = gainToDb(float(std::sqrt(sum / std::max<std::size_t>(1, pcm.samples.size()))));
    auto problem = [&](const std::string& p) {
        r.ok = false;
        r.problems += (r.problems.empty() ? "" : "; ") + p;
    };
    if (r.seconds < limits.minSeconds || r.seconds > limits.maxSeconds)
        problem("length out of range");
    if (r.peakDb > limits.maxPeakDb)
        problem("peak too high");
    if (limits.loops && frames > 3) {
        // A seamless loop continues as smoothly across the loop point as anywhere inside it: the
        // second difference there is no larger than the loop's own near-largest ones.
        std::vector<float> steps;
        steps.reserve(frames * pcm.channels);
        auto at = [&](std::size_t i, int c) { return pcm.samples[(i % frames) * pcm.channels + c]; };
        for (int c = 0; c < pcm.channels; ++c) {
            for (std::size_t i = 1; i + 1 < frames; ++i)
                steps.push_back(std::fabs(at(i + 1, c) - 2 * at(i, c) + at(i - 1, c)));
            // Using frames instead of 0 keeps i - 1 from wrapping below zero, and at() folds the
            // index: with 1000 frames the points read 998, 999, 0 and 999, 0, 1.
            for (std::size_t i : {frames - 1, frames}) // the two points straddling the seam
                r.joinStep = std::max(r.joinStep, std::fabs(at(i + 1, c) - 2 * at(i, c) + at(i - 1, c)));
        }
        std::nth_element(steps.begin(), steps.begin() + steps.size() * 999 / 1000, steps.end());
        r.typicalStep = steps[steps.size() * 999 / 1000];
        // The 1e-3 floor keeps a very quiet loop, whose inner steps are close to zero, from
        // failing over a tiny difference.
        if (r.joinStep > std::max(r.typicalStep, 1e-3f))
            problem("the loop jumps where it wraps");
    }
    return r;
}
