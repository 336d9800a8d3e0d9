// AudioCheck: the listening-by-numbers run after the sounds are written. It measures every sound
// (length, peak, loudness, and for music how the loop's end meets its start) and reports any that
// would clip, run too long or too short, or jump at the loop point.
#pragma once

#include "AudioFiles.h"

#include <string>

struct SoundLimits {
    double minSeconds, maxSeconds;
    bool loops;      // music: the end must join the start
    float maxPeakDb; // the highest sample allowed
};

struct SoundReport {
    double seconds = 0;
    float peakDb = -200, rmsDb = -200;
    float joinStep = 0;    // second difference across the loop point
    float typicalStep = 0; // the 99.9th percentile of second differences inside the loop
    bool ok = true;
    std::string problems;
};

SoundReport measureSound(const Pcm& pcm, const SoundLimits& limits);
