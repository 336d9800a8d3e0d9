/*
 * Generates and shapes sound one sample at a time. Oscillators, filters and reverbs carry state
 * from call to call, so every voice or channel needs its own instance, fed in order. The envelope
 * keeps no state and can be asked for any time, while the level helpers at the end scan whole
 * buffers.
 */
#include "Synth.h"

#include <algorithm>

double midiToHz(double note) {
    return 440.0 * std::pow(2.0, (note - 69.0) / 12.0);
}

namespace {
// The polyBLEP residual: smooths the step of a discontinuity within one sample of it.
double blep(double t, double dt) {
    // t is the phase since the edge and dt the phase step per sample. The residual runs from -1 at
    // the edge to 0 one step later, and from 0 up to +1 over the step before it.
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}
} // namespace

float Osc::next(double hz, Wave wave) {
    // Capping the step at half a cycle keeps the two blep regions from overlapping and lets a
    // single subtraction wrap the phase.
    const double dt = std::min(0.5, hz / kSampleRate);
    double v = 0;
    switch (wave) {
    case Wave::Sine:
        v = std::sin(2 * M_PI * phase);
        break;
    case Wave::Triangle:
        v = 1.0 - 4.0 * std::fabs(phase - 0.5);
        break;
    case Wave::Saw:
        v = 2.0 * phase - 1.0 - blep(phase, dt);
        break;
    case Wave::Square:
    case Wave::Pulse25: {
        const double width = wave == Wave::Square ? 0.5 : 0.25;
        v = phase < width ? 1.0 : -1.0;
        v += blep(phase, dt);
        // Shifts the phase so the falling edge lands on 0: with width 0.25, phase 0.25 becomes
        // 1.0, which wraps to 0.
        v -= blep(std::fmod(phase + 1.0 - width, 1.0), dt);
        break;
    }
    }
    phase += dt;
    if (phase >= 1.0)
        phase -= 1.0;
    return float(v);
}

float Adsr::at(float t, float held) const {
    auto sustained = [&](float u) {
        if (u < attack)
            return u / attack;
        if (u < attack + decay)
            return 1.0f - (1.0f - sustain) * (u - attack) / decay;
        return sustain;
    };
    if (t < 0)
        return 0;
    if (t < held)
        return sustained(t);
    // Release starts from the level actually reached, so a short note does not jump: attack 0.1
    // and held 0.05 fade from 0.5.
    const float from = sustained(held);
    const float u = (t - held) / std::max(release, 1e-4f);
    return u >= 1.0f ? 0.0f : from * (1.0f - u) * (1.0f - u);
}

Svf::Out Svf::process(float x, float cutoffHz, float resonance) {
    // Staying below half the sample rate keeps tan() away from its pole. Likewise k never falls
    // below 0.04, so some damping remains at full resonance.
    const float fc = std::clamp(cutoffHz, 20.0f, kSampleRate * 0.45f);
    const float g = float(std::tan(M_PI * fc / kSampleRate));
    const float k = 2.0f - 2.0f * std::clamp(resonance, 0.0f, 0.98f);
    const float a1 = 1.0f / (1.0f + g * (g + k));
    const float a2 = g * a1, a3 = g * a2;
    const float v3 = x - ic2;
    const float v1 = a1 * ic1 + a2 * v3;
    const float v2 = ic2 + a2 * ic1 + a3 * v3;
    ic1 = 2 * v1 - ic1;
    ic2 = 2 * v2 - ic2;
    return {v2, v1, x - k * v1 - v2};
}

float OnePole::lowpass(float x, float cutoffHz) {
    const float a = 1.0f - float(std::exp(-2 * M_PI * cutoffHz / kSampleRate));
    z += a * (x - z);
    return z;
}

Reverb::Reverb(float roomSize, float damping, int spread) : feedback(roomSize), damp(damping) {
    for (int len : {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617})
        combs.push_back({Buffer(len + spread, 0.0f)});
    for (int len : {556, 441, 341, 225})
        allpasses.push_back({Buffer(len + spread, 0.0f)});
}

float Reverb::process(float x) {
    float out = 0;
    for (Comb& c : combs) {
        const float y = c.line[c.pos];
        // A low-pass inside the feedback loop, so high frequencies die away faster than low ones
        // as damp rises.
        c.store = y * (1 - damp) + c.store * damp;
        c.line[c.pos] = x + c.store * feedback;
        if (++c.pos == c.line.size())
            c.pos = 0;
        out += y;
    }
    for (Allpass& a : allpasses) {
        const float b = a.line[a.pos];
        a.line[a.pos] = out + b * 0.5f;
        if (++a.pos == a.line.size())
            a.pos = 0;
        out = b - out;
    }
    // Averages the eight combs summed above.
    return out * 0.125f;
}

float peakOf(const Buffer& b) {
    float p = 0;
    for (float v : b)
        p = std::max(p, std::fabs(v));
    return p;
}

float rmsOf(const Buffer& b) {
    double s = 0;
    for (float v : b)
        s += double(v) * v;
    return b.empty() ? 0.0f : float(std::sqrt(s / b.size()));
}
