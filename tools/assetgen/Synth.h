// Synth: the building blocks of the generator's sound: band-limited oscillators, envelopes,
// filters, noise, and the reverb and delay the music runs through. Everything renders mono float
// buffers at kSampleRate; the music sequencer (Song) places and pans them.
#pragma once

#include "AudioFiles.h"
#include "Rng.h"

#include <cmath>
#include <vector>

using Buffer = std::vector<float>;

double midiToHz(double note);

enum class Wave { Sine, Triangle, Saw, Square, Pulse25 };

// A phase accumulator with polyBLEP-corrected edges, so saws and squares do not alias.
class Osc {
  public:
    explicit Osc(double startPhase = 0) : phase(startPhase) {}
    float next(double hz, Wave wave);

  private:
    double phase; // 0..1
};

// Attack, decay, sustain level, release (seconds); the note is held for `held` seconds.
struct Adsr {
    float attack = 0.005f, decay = 0.1f, sustain = 0.7f, release = 0.1f;
    float at(float t, float held) const;
    float length(float held) const { return held + release; }
};

// Zavalishin's topology-preserving state-variable filter: stable under fast cutoff sweeps.
class Svf {
  public:
    struct Out {
        float low, band, high;
    };
    Out process(float x, float cutoffHz, float resonance); // resonance 0..~0.95

  private:
    float ic1 = 0, ic2 = 0;
};

class OnePole {
  public:
    float lowpass(float x, float cutoffHz);
    float highpass(float x, float cutoffHz) { return x - lowpass(x, cutoffHz); }

  private:
    float z = 0;
};

// A Schroeder-Moorer reverb (parallel damped combs into series allpasses), one per channel with
// slightly different lengths so the room is wide.
class Reverb {
  public:
    Reverb(float roomSize, float damping, int spread);
    float process(float x);

  private:
    struct Comb {
        Buffer line;
        std::size_t pos = 0;
        float store = 0;
    };
    struct Allpass {
        Buffer line;
        std::size_t pos = 0;
    };
    std::vector<Comb> combs;
    std::vector<Allpass> allpasses;
    float feedback, damp;
};

// Runs a stateful stereo effect over a looping buffer so that its tail wraps into the start: the
// loop is fed twice and the second pass kept, when the effect has settled into the loop's cycle.
template <typename Fn>
void processLooped(const Buffer& inL, const Buffer& inR, Buffer& outL, Buffer& outR, Fn&& effect) {
    const std::size_t n = inL.size();
    outL.assign(n, 0.0f);
    outR.assign(n, 0.0f);
    for (int pass = 0; pass < 2; ++pass)
        for (std::size_t i = 0; i < n; ++i) {
            float l = inL[i], r = inR[i];
            effect(l, r);
            if (pass == 1) {
                outL[i] = l;
                outR[i] = r;
            }
        }
}

float peakOf(const Buffer& b);
float rmsOf(const Buffer& b);
inline float dbToGain(float db) {
    return std::pow(10.0f, db / 20.0f);
}
inline float gainToDb(float g) {
    return 20.0f * std::log10(std::max(g, 1e-9f));
}
