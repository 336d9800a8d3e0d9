#include "Effects.h"

#include "Synth.h"

#include <algorithm>

namespace {

Buffer silence(double seconds) {
    return Buffer(std::size_t(seconds * kSampleRate), 0.0f);
}

// Short fades at both ends (so no effect starts or stops on a step), then the level.
Pcm finish(Buffer b, double fadeInMs, double fadeOutMs, float peakDb = kEffectPeakDb) {
    const std::size_t in = std::size_t(fadeInMs / 1000 * kSampleRate);
    const std::size_t out = std::size_t(fadeOutMs / 1000 * kSampleRate);
    for (std::size_t i = 0; i < in && i < b.size(); ++i)
        b[i] *= float(i) / float(in);
    for (std::size_t i = 0; i < out && i < b.size(); ++i) {
        const float k = float(i) / float(out);
        b[b.size() - 1 - i] *= k * k;
    }
    const float gain = dbToGain(peakDb) / std::max(peakOf(b), 1e-6f);
    for (float& v : b)
        v *= gain;
    Pcm pcm;
    pcm.channels = 1;
    pcm.samples = std::move(b);
    return pcm;
}

} // namespace

Pcm makeMenuClick() {
    Buffer b = silence(0.06);
    Osc tone;
    Svf bp;
    Rng rng(11);
    for (std::size_t i = 0; i < b.size(); ++i) {
        const float t = float(i) / kSampleRate;
        const float body = tone.next(1650 - 500 * std::min(1.0f, t * 40), Wave::Sine) * std::exp(-t * 70);
        const float tap = bp.process(rng.noise(), 3200, 0.5f).band * std::exp(-t * 400);
        b[i] = body * 0.8f + tap * 0.5f;
    }
    return finish(std::move(b), 0.5, 15);
}

Pcm makeFireZap() {
    // Short enough to leave a breath before the next shot 100 ms later, and soft-topped: at ten a
    // second, anything brighter turns into a drill.
    Buffer b = silence(0.08);
    Osc o1, o2(0.25);
    Svf lp;
    for (std::size_t i = 0; i < b.size(); ++i) {
        const float t = float(i) / kSampleRate;
        const float hz = 260 + 1100 * std::exp(-t * 50);
        const float s = o1.next(hz, Wave::Square) * 0.5f + o2.next(hz * 1.5, Wave::Saw) * 0.3f;
        // The lowpass follows the pitch down: a bright start, then only a soft tail.
        b[i] = lp.process(s, 800 + 2800 * std::exp(-t * 40), 0.2f).low * std::exp(-t * 40);
    }
    return finish(std::move(b), 1.0, 20, kFireZapPeakDb);
}

Pcm makeExplosion() {
    Buffer b = silence(0.42);
    Osc thump;
    Svf lp, crackleFilter;
    Rng rng(31);
    float held = 0;
    for (std::size_t i = 0; i < b.size(); ++i) {
        const float t = float(i) / kSampleRate;
        const float boom = thump.next(42 + 160 * std::exp(-t * 14), Wave::Sine) * std::exp(-t * 8);
        const float noise =
            lp.process(rng.noise(), 300 + 5200 * std::exp(-t * 11), 0.2f).low * std::exp(-t * 6.5f);
        // Crackle: sparse held noise, like debris.
        if (i % 48 == 0)
            held = rng.uniform() < 0.3 ? rng.noise() : 0.0f;
        const float crackle = crackleFilter.process(held, 2500, 0.2f).band * std::exp(-t * 9);
        const float mixd = boom * 0.9f + noise * 1.1f + crackle * 0.5f;
        b[i] = std::tanh(mixd * 1.8f);
    }
    return finish(std::move(b), 0.5, 80, kExplosionPeakDb);
}

Pcm makeSpawnChirp(int kind) {
    Buffer b = silence(0.25);
    Osc a, m, c(0.5);
    Svf f;
    double fmPhase = 0;
    for (std::size_t i = 0; i < b.size(); ++i) {
        const float t = float(i) / kSampleRate;
        const float u = t / 0.25f;
        float s = 0;
        switch (kind) {
        case 0: // blue: a bright rising sweep with a shimmer
            s = a.next(500 * std::pow(3.0f, u), Wave::Triangle) * (0.8f + 0.2f * m.next(38, Wave::Sine));
            s = f.process(s, 4000, 0.1f).low;
            break;
        case 1: { // green: two quick bleeps, a fifth apart, with a smooth dip where the pitch changes
            const float gap = (u - 0.4f) / 0.025f;
            s = a.next(u < 0.4f ? 880 : 1320, Wave::Square) * 0.5f;
            s = f.process(s, 2500, 0.2f).low * (u < 0.4f ? 1.0f : 0.8f) *
                (1.0f - 0.95f * std::exp(-gap * gap));
            break;
        }
        case 2: { // purple: a warbling FM swoop down and back up
            const float hz = 700 - 350 * std::sin(float(M_PI) * u);
            fmPhase += hz / kSampleRate;
            s = float(std::sin(2 * M_PI * fmPhase + 2.5 * m.next(hz * 0.5, Wave::Sine)));
            s *= 0.8f + 0.2f * c.next(22, Wave::Sine);
            break;
        }
        default: // orange: a low growling rise through a resonant filter
            s = a.next(160 + 260 * u, Wave::Saw) * 0.6f + c.next(161 + 262 * u, Wave::Saw) * 0.4f;
            s = f.process(s, 500 + 2500 * u, 0.7f).low;
            break;
        }
        const float env = std::min(1.0f, t * 200) * (1.0f - 0.6f * u);
        b[i] = s * env;
    }
    return finish(std::move(b), 2, 40, kSpawnPeakDb);
}
