#include "Song.h"

#include <algorithm>

Song::Song(double beatsPerMinute, int bars)
    : bpm(beatsPerMinute), barCount(bars),
      frames(std::size_t(std::llround(bars * 4 * 60.0 / beatsPerMinute * kSampleRate))) {
    for (Buffer* b : {&dryL, &dryR, &revL, &revR, &dlyL, &dlyR})
        b->assign(frames, 0.0f);
}

float Song::pumpAt(std::size_t sample) const {
    const double beatLen = beatSeconds() * kSampleRate;
    const double phase = std::fmod(double(sample), beatLen) / beatLen;
    const double t = std::min(1.0, phase / 0.55);
    return float(1.0 - pumpDepth * (1.0 - t * t * (3 - 2 * t)));
}

void Song::place(const Buffer& voice, double beat, float gain, float pan, float reverb, float delay,
                 bool pumped) {
    const std::size_t start = std::size_t(std::llround(beat * beatSeconds() * kSampleRate)) % frames;
    const float angle = float((std::clamp(pan, -1.0f, 1.0f) + 1.0f) * M_PI / 4);
    const float gl = std::cos(angle) * gain, gr = std::sin(angle) * gain;
    for (std::size_t i = 0; i < voice.size(); ++i) {
        const std::size_t at = (start + i) % frames;
        const float v = pumped ? voice[i] * pumpAt(at) : voice[i];
        dryL[at] += v * gl;
        dryR[at] += v * gr;
        revL[at] += v * gl * reverb;
        revR[at] += v * gr * reverb;
        dlyL[at] += v * gl * delay;
        dlyR[at] += v * gr * delay;
    }
}

namespace {

// Keeps every sample under the ceiling: the gain each sample needs is held over a short window
// around it, released slowly, then smoothed, all circularly so the loop's end meets its start.
void limit(Buffer& l, Buffer& r, float ceiling) {
    const std::size_t n = l.size();
    const std::size_t hold = 96;
    Buffer need(n), held(n), released(n);
    for (std::size_t i = 0; i < n; ++i) {
        const float p = std::max(std::fabs(l[i]), std::fabs(r[i]));
        need[i] = p > ceiling ? ceiling / p : 1.0f;
    }
    // Running minimum over [i - hold, i + hold], circular (a simple O(n * hold) pass is quick enough
    // because most samples need nothing).
    std::fill(held.begin(), held.end(), 1.0f);
    for (std::size_t i = 0; i < n; ++i)
        if (need[i] < 1.0f)
            for (std::size_t k = 0; k <= 2 * hold; ++k) {
                float& h = held[(i + n + k - hold) % n];
                h = std::min(h, need[i]);
            }
    const float release = 1.0f - std::exp(-1.0f / (0.12f * kSampleRate));
    float g = 1.0f;
    for (int pass = 0; pass < 2; ++pass)
        for (std::size_t i = 0; i < n; ++i) {
            g = std::min(held[i], g + (1.0f - g) * release);
            released[i] = g;
        }
    // Smoothing over +-hold/2 cannot lift the gain at a peak: every value within hold of it is at
    // most the peak's own need.
    const std::size_t half = hold / 2;
    double sum = 0;
    for (std::size_t k = 0; k <= 2 * half; ++k)
        sum += released[(n + k - half) % n];
    for (std::size_t i = 0; i < n; ++i) {
        const float gain = float(sum / double(2 * half + 1));
        l[i] *= gain;
        r[i] *= gain;
        sum += released[(i + half + 1) % n] - released[(i + n - half) % n];
    }
}

} // namespace

Pcm Song::mixdown(const MixSettings& m) const {
    Buffer outL = dryL, outR = dryR;

    Reverb left(m.roomSize, m.damping, 0), right(m.roomSize, m.damping, 23);
    OnePole hpL, hpR;
    Buffer wetL, wetR;
    processLooped(revL, revR, wetL, wetR, [&](float& l, float& r) {
        const float inL = hpL.highpass(l, 180.0f), inR = hpR.highpass(r, 180.0f);
        l = left.process(inL);
        r = right.process(inR);
    });

    const std::size_t delayLen = std::size_t(std::llround(m.delayBeats * beatSeconds() * kSampleRate));
    Buffer lineL(delayLen, 0.0f), lineR(delayLen, 0.0f);
    std::size_t pos = 0;
    OnePole toneL, toneR;
    Buffer echoL, echoR;
    processLooped(dlyL, dlyR, echoL, echoR, [&](float& l, float& r) {
        // Ping-pong: the left line feeds the right and the right the left, each echo darker.
        const float outLeft = lineL[pos], outRight = lineR[pos];
        lineL[pos] = (l + r) * 0.5f + toneR.lowpass(outRight, 3500.0f) * m.delayFeedback;
        lineR[pos] = toneL.lowpass(outLeft, 3500.0f) * m.delayFeedback;
        if (++pos == delayLen)
            pos = 0;
        l = outLeft;
        r = outRight;
    });

    for (std::size_t i = 0; i < frames; ++i) {
        outL[i] += wetL[i] * m.reverbReturn + echoL[i] * m.delayReturn;
        outR[i] += wetR[i] * m.reverbReturn + echoR[i] * m.delayReturn;
    }
    // Remove any rumble or offset below hearing, and lift the top a little.
    OnePole dcL, dcR, airL, airR;
    Buffer cleanL, cleanR;
    processLooped(outL, outR, cleanL, cleanR, [&](float& l, float& r) {
        l = dcL.highpass(l, 22.0f);
        r = dcR.highpass(r, 22.0f);
        l += airL.highpass(l, 3000.0f) * m.presence;
        r += airR.highpass(r, 3000.0f) * m.presence;
    });

    const float rms = std::sqrt((rmsOf(cleanL) * rmsOf(cleanL) + rmsOf(cleanR) * rmsOf(cleanR)) / 2);
    const float gain = dbToGain(m.targetRmsDb) / std::max(rms, 1e-6f);
    for (std::size_t i = 0; i < frames; ++i) {
        cleanL[i] *= gain;
        cleanR[i] *= gain;
    }
    limit(cleanL, cleanR, dbToGain(m.ceilingDb));

    Pcm pcm;
    pcm.channels = 2;
    pcm.samples.resize(frames * 2);
    for (std::size_t i = 0; i < frames; ++i) {
        pcm.samples[2 * i] = cleanL[i];
        pcm.samples[2 * i + 1] = cleanR[i];
    }
    return pcm;
}
