/*
 * Renders every voice sample by sample: an oscillator or noise source, in most cases through a
 * filter, times a decaying or Adsr envelope. Oscillators, filters and random generators are locals
 * of each call, so no note inherits phase or filter state from an earlier one. Voices with an Adsr
 * size their buffer with env.length() and pass the same held time to env.at(), so the two must
 * stay in step. Each voice runs fadeTail() last, once the buffer is complete.
 */
#include "Instruments.h"

#include <algorithm>

namespace instrument {

namespace {
// Rounds down to whole samples; a negative time counts as zero and gives an empty buffer.
std::size_t samplesFor(double seconds) {
    return std::size_t(std::max(0.0, seconds) * kSampleRate);
}

// Ends a buffer with a few milliseconds of fade so no voice stops on a step.
void fadeTail(Buffer& b, double ms = 3.0) {
    // The fade never exceeds the buffer, and an empty buffer skips the loop, so there is no
    // division by zero.
    const std::size_t n = std::min(b.size(), samplesFor(ms / 1000.0));
    // Walks backwards from the end: i = 0 silences the very last sample, and the gain climbs
    // towards 1 further in.
    for (std::size_t i = 0; i < n; ++i)
        b[b.size() - 1 - i] *= float(i) / float(n);
}
} // namespace

Buffer kick(float punch) {
    Buffer b(samplesFor(0.42));
    double phase = 0;
    for (std::size_t i = 0; i < b.size(); ++i) {
        const double t = double(i) / kSampleRate;
        // With punch 1 the pitch starts at 44 + 110 + 260 = 414 Hz. The 260 Hz part is nearly gone
        // after 20 ms and makes the click; the slower 110 Hz part is the audible drop to 44 Hz.
        const double hz = 44 + 110 * std::exp(-t * 28) + 260 * std::exp(-t * 180) * punch;
        // Phase is summed in cycles because the pitch changes; sin(2 * pi * hz * t) would bend the
        // frequency wrongly.
        phase += hz / kSampleRate;
        // The min() term is a 0.5 ms ramp that keeps the attack from starting on a step.
        const double amp = std::exp(-t * 7.5) * std::min(1.0, t * 2000);
        b[i] = float(std::sin(2 * M_PI * phase) * amp);
        // A little saturation gives the body some bite.
        b[i] = std::tanh(b[i] * (1.0f + 0.8f * punch)) / std::tanh(1.0f + 0.8f * punch);
    }
    fadeTail(b);
    return b;
}

Buffer snare(std::uint64_t seed, float tone) {
    Rng rng(seed);
    Buffer b(samplesFor(0.26));
    Svf bp;
    Osc body;
    for (std::size_t i = 0; i < b.size(); ++i) {
        const float t = float(i) / kSampleRate;
        // Band-passed noise gives the snare its colour, and a little raw noise restores the highs
        // the filter removes.
        const float n = bp.process(rng.noise(), 2400.0f, 0.3f).band + 0.35f * rng.noise();
        const float noiseEnv = std::exp(-t * 17);
        // The body dies faster than the noise (rates 30 and 17), so the rattle outlasts the drum
        // tone; tone scales the body only.
        const float bodyEnv = std::exp(-t * 30) * tone;
        b[i] = n * noiseEnv * 0.8f + body.next(185 + 40 * std::exp(-t * 40), Wave::Sine) * bodyEnv * 0.7f;
    }
    fadeTail(b);
    return b;
}

Buffer clap(std::uint64_t seed) {
    Rng rng(seed);
    Buffer b(samplesFor(0.3));
    Svf bp;
    for (std::size_t i = 0; i < b.size(); ++i) {
        const float t = float(i) / kSampleRate;
        // Three quick slaps, then the room.
        float env = std::exp(-t * 14) * 0.6f;
        // Each slap falls to about 14% in the 11 ms before the next one, which keeps the three
        // distinct.
        for (float s : {0.0f, 0.011f, 0.022f})
            if (t >= s)
                env += std::exp(-(t - s) * 180) * 0.8f;
        b[i] = bp.process(rng.noise(), 1300.0f, 0.45f).band * env * 1.6f;
    }
    fadeTail(b);
    return b;
}

Buffer hat(std::uint64_t seed, bool open) {
    Rng rng(seed);
    Buffer b(samplesFor(open ? 0.32 : 0.06));
    Svf hp;
    // Length and decay belong together: both hats are down to a few percent when their buffer
    // ends, so a slower decay needs a longer buffer.
    const float decay = open ? 11.0f : 75.0f;
    for (std::size_t i = 0; i < b.size(); ++i) {
        const float t = float(i) / kSampleRate;
        b[i] = hp.process(rng.noise(), 8500.0f, 0.2f).high * std::exp(-t * decay) * 0.6f;
    }
    fadeTail(b);
    return b;
}

Buffer tick(double note) {
    Buffer b(samplesFor(0.05));
    Osc o;
    const double hz = midiToHz(note);
    for (std::size_t i = 0; i < b.size(); ++i) {
        const float t = float(i) / kSampleRate;
        b[i] = o.next(hz, Wave::Triangle) * std::exp(-t * 90) * std::min(1.0f, t * 3000);
    }
    fadeTail(b);
    return b;
}

// The seed only sets the value each oscillator is constructed with, so two pads of one chord with
// different seeds differ just there. The notes must not be empty, since the sum is divided by the
// oscillator count.
Buffer pad(const std::vector<double>& notes, double seconds, float brightness, std::uint64_t seed) {
    Rng rng(seed);
    const Adsr env{0.9f, 0.6f, 0.85f, 1.6f};
    Buffer b(samplesFor(env.length(float(seconds))));
    std::vector<Osc> oscs;
    std::vector<double> hz;
    for (double n : notes)
        for (double detune : {-0.11, 0.0, 0.09}) {
            // Three saws per note, spread by about a tenth of a semitone; hz stays index-aligned
            // with oscs.
            oscs.emplace_back(rng.uniform());
            hz.push_back(midiToHz(n + detune));
        }
    Svf lp;
    OnePole mud; // the bass owns the low end: pads stay above it
    for (std::size_t i = 0; i < b.size(); ++i) {
        const float t = float(i) / kSampleRate;
        float s = 0;
        for (std::size_t k = 0; k < oscs.size(); ++k)
            s += oscs[k].next(hz[k], Wave::Saw);
        // Divides by half the count, not all of it, as detuned saws rarely peak together: 15 saws
        // are divided by 7.5.
        s /= float(oscs.size()) * 0.5f;
        // The cutoff drifts over a cycle of about 4.8 s; at brightness 1 it moves between 1440 and
        // 3000 Hz.
        const float cutoff = 400.0f + 2600.0f * brightness * (0.7f + 0.3f * std::sin(t * 1.3f));
        b[i] = mud.highpass(lp.process(s, cutoff, 0.15f).low, 220.0f) * env.at(t, float(seconds));
    }
    fadeTail(b);
    return b;
}

Buffer bass(double note, double seconds, float drive, float cutoff) {
    const Adsr env{0.003f, 0.12f, 0.75f, 0.06f};
    Buffer b(samplesFor(env.length(float(seconds))));
    Osc saw, sub;
    Svf lp;
    const double hz = midiToHz(note);
    for (std::size_t i = 0; i < b.size(); ++i) {
        const float t = float(i) / kSampleRate;
        const float s = saw.next(hz, Wave::Saw) * 0.6f + sub.next(hz / 2, Wave::Square) * 0.5f;
        // The filter closes from 120 + cutoff to 120 + 0.35 * cutoff: a cutoff of 1200 falls from
        // 1320 to 540 Hz.
        const float fc = 120.0f + cutoff * (0.35f + 0.65f * std::exp(-t * 14));
        float v = lp.process(s, fc, 0.35f).low * env.at(t, float(seconds));
        b[i] = std::tanh(v * (1.0f + drive * 3.0f)) / (1.0f + drive);
    }
    fadeTail(b);
    return b;
}

Buffer pluck(double note, double seconds, float brightness, Wave wave) {
    const Adsr env{0.002f, 0.18f, 0.0f, 0.12f};
    Buffer b(samplesFor(env.length(float(seconds))));
    Osc o1, o2(0.3);
    Svf lp;
    const double hz = midiToHz(note);
    for (std::size_t i = 0; i < b.size(); ++i) {
        const float t = float(i) / kSampleRate;
        const float s = o1.next(hz, wave) * 0.6f + o2.next(hz * 1.003, wave) * 0.4f;
        // The filter falls towards 300 Hz whatever the brightness, which only sets how bright the
        // attack is.
        const float fc = 300.0f + 5000.0f * brightness * std::exp(-t * 18);
        b[i] = lp.process(s, fc, 0.3f).low * env.at(t, float(seconds));
    }
    fadeTail(b);
    return b;
}

Buffer lead(double note, double seconds, float brightness, Wave wave) {
    const Adsr env{0.015f, 0.2f, 0.7f, 0.18f};
    Buffer b(samplesFor(env.length(float(seconds))));
    Osc o1, o2(0.5), lfo;
    Svf lp;
    const double hz = midiToHz(note);
    for (std::size_t i = 0; i < b.size(); ++i) {
        const float t = float(i) / kSampleRate;
        // Vibrato is silent for 0.18 s, then grows to its full 0.6% pitch swing by about 0.51 s,
        // so short notes stay straight.
        const float vibrato = lfo.next(5.5, Wave::Sine) * 0.006f * std::clamp((t - 0.18f) * 3.0f, 0.0f, 1.0f);
        const float s =
            o1.next(hz * (1 + vibrato), wave) * 0.5f + o2.next(hz * (1.004 + vibrato), wave) * 0.5f;
        const float fc = 800.0f + 4000.0f * brightness * (0.5f + 0.5f * std::exp(-t * 6));
        b[i] = lp.process(s, fc, 0.2f).low * env.at(t, float(seconds));
    }
    fadeTail(b);
    return b;
}

Buffer bell(double note, double seconds) {
    // Short notes still ring for 1.2 s. A longer time only lengthens the buffer; the decay rate
    // stays the same.
    const double ring = std::max(seconds, 1.2);
    Buffer b(samplesFor(ring + 0.5));
    Osc modulator;
    const double hz = midiToHz(note);
    for (std::size_t i = 0; i < b.size(); ++i) {
        const float t = float(i) / kSampleRate;
        // The modulation fades faster than the volume (5 against 2.6), so a bright strike settles
        // into a nearly pure sine.
        const float index = 2.2f * std::exp(-t * 5);
        const float m = modulator.next(hz * 3.5, Wave::Sine) * index;
        const float c = float(std::sin(2 * M_PI * (t * hz) + m));
        b[i] = c * std::exp(-t * 2.6f) * std::min(1.0f, t * 800);
    }
    fadeTail(b, 20);
    return b;
}

Buffer sweep(double seconds, bool up, std::uint64_t seed) {
    Rng rng(seed);
    Buffer b(samplesFor(seconds));
    Svf bp;
    for (std::size_t i = 0; i < b.size(); ++i) {
        const float u = float(i) / float(b.size());
        const float k = up ? u : 1 - u;
        // Moves evenly in pitch, not in hertz: 300 Hz at k = 0, about 1643 Hz halfway, 9000 Hz at
        // k = 1.
        const float fc = 300.0f * std::pow(30.0f, k);
        const float env = up ? u * u : (1 - u) * (1 - u);
        b[i] = bp.process(rng.noise(), fc, 0.6f).band * env;
    }
    // A rising sweep is loudest at its very end, so this fade is what prevents a click there.
    fadeTail(b);
    return b;
}

} // namespace instrument
