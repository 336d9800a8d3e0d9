#include "platform/mixer/AudioLimiter.h"

#include <algorithm>
#include <cmath>

AudioLimiter::AudioLimiter(int channels_, int sampleRate) : channels(std::max(1, channels_)) {
    releaseStep = float(1.0 - std::exp(-1.0 / (kReleaseSeconds * std::max(1, sampleRate))));
    reset();
}

void AudioLimiter::reset() {
    delayed.assign(std::size_t(kLookAheadFrames) * channels, 0.0f);
    needed.assign(kLookAheadFrames, 1.0f);
    held.assign(kLookAheadFrames, 1.0f);
    heldSum = kLookAheadFrames;
    position = 0;
    currentGain = 1.0f;
}

void AudioLimiter::process(float* samples, int frames) {
    // Each frame waits kLookAheadFrames frames in the ring. Its needed gain enters the windowed
    // minimum when it arrives and stays there until it leaves, so every value the moving average
    // holds when it leaves is at most that gain: the average, and the gain applied to it, are low
    // enough for it, and came down to it along a ramp as long as the look-ahead.
    for (int f = 0; f < frames; ++f) {
        float* frame = samples + std::size_t(f) * channels;
        float peak = 0.0f;
        for (int c = 0; c < channels; ++c)
            peak = std::max(peak, std::fabs(frame[c]));
        const float need = peak > kCeiling ? kCeiling / peak : 1.0f;

        // The newest frame goes where the oldest was; the oldest comes out.
        // The window runs from the frame leaving (still in needed) to the one arriving.
        float* slot = &delayed[std::size_t(position) * channels];
        float minimum = need;
        for (float n : needed)
            minimum = std::min(minimum, n);
        needed[position] = need;
        heldSum += double(minimum) - held[position];
        held[position] = minimum;
        const float smooth = float(heldSum / kLookAheadFrames);

        // Down at once to the ramp, back up slowly: the release keeps the gain under it.
        currentGain = smooth < currentGain ? smooth : currentGain + (smooth - currentGain) * releaseStep;
        for (int c = 0; c < channels; ++c) {
            const float out = slot[c] * currentGain;
            slot[c] = frame[c];
            // The arithmetic above already keeps it in; this only absorbs float rounding.
            frame[c] = std::clamp(out, -kCeiling, kCeiling);
        }
        position = (position + 1) % kLookAheadFrames;
    }
}
