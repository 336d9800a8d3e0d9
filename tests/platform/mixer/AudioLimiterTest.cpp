// The master limiter on its own: loud mixes of every shape stay under its ceiling and come down
// along a ramp, not a step; quiet mixes come out sample for sample as they went in, only delayed.
#include "platform/mixer/AudioLimiter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <vector>

namespace {

constexpr int kRate = 44100;
constexpr int kLag = AudioLimiter::kLookAheadFrames;

// Stereo frames of f(frame, channel), one second unless told.
std::vector<float> stereo(const std::function<float(int, int)>& f, int frames = kRate) {
    std::vector<float> s(std::size_t(frames) * 2);
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < 2; ++c)
            s[std::size_t(i) * 2 + c] = f(i, c);
    return s;
}

// Runs the limiter over the whole signal in blocks of blockFrames, as the mixer would.
std::vector<float> limit(std::vector<float> s, int blockFrames, std::vector<float>* gains = nullptr) {
    AudioLimiter limiter(2, kRate);
    const int frames = int(s.size() / 2);
    for (int at = 0; at < frames; at += blockFrames) {
        const int n = std::min(blockFrames, frames - at);
        if (gains) { // frame by frame, to watch the gain
            for (int i = 0; i < n; ++i) {
                limiter.process(&s[std::size_t(at + i) * 2], 1);
                gains->push_back(limiter.gain());
            }
        } else {
            limiter.process(&s[std::size_t(at) * 2], n);
        }
    }
    return s;
}

float sine(int i, double hz, double amplitude) {
    return float(amplitude * std::sin(2 * M_PI * hz * i / kRate));
}

TEST(AudioLimiter, LoudMixesNeverReachTheCeilingAndTheGainRamps) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> wide(-4.0f, 4.0f);
    const std::vector<float> noise = stereo([&](int, int) { return wide(rng); });
    struct Case {
        const char* name;
        std::vector<float> input;
    };
    const Case cases[] = {
        {"three full squares in phase",
         stereo([](int i, int) { return (i / 50) % 2 ? 0.9f * 3 : -0.9f * 3; })},
        {"one wild sample after silence", stereo([](int i, int) { return i == 3000 ? 10.0f : 0.0f; })},
        {"silence, then a loud step that stays", stereo([](int i, int) { return i < 2000 ? 0.0f : 3.0f; })},
        {"music with a burst of effects on one side", stereo([](int i, int c) {
             return sine(i, 220, 0.4) + (c == 1 && i > 10000 && i < 14000 ? sine(i, 1900, 1.5) : 0);
         })},
        {"noise at four times full scale", noise},
    };
    for (const Case& c : cases) {
        for (int block : {1, 37, 1024}) {
            SCOPED_TRACE(std::string(c.name) + ", blocks of " + std::to_string(block));
            std::vector<float> gains;
            const std::vector<float> out = limit(c.input, block, block == 1 ? &gains : nullptr);
            float loudest = 0;
            for (float v : out)
                loudest = std::max(loudest, std::fabs(v));
            EXPECT_LE(loudest, AudioLimiter::kCeiling);
            if (gains.empty())
                continue;
            // Coming down takes the whole look-ahead: never more than the drop spread over it.
            const float lowest = *std::min_element(gains.begin(), gains.end());
            float steepest = 0;
            for (std::size_t i = 1; i < gains.size(); ++i)
                steepest = std::max(steepest, gains[i - 1] - gains[i]);
            EXPECT_LE(steepest, (1.0f - lowest) / kLag * 1.01f + 1e-6f) << "lowest gain " << lowest;
        }
    }
}

TEST(AudioLimiter, QuietMixesPassUnchangedButForTheLookAhead) {
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> near(-0.94f, 0.94f);
    const struct {
        const char* name;
        std::vector<float> input;
    } cases[] = {
        {"music at -6 dBFS",
         stereo([](int i, int c) { return sine(i, 110 + 55 * c, 0.3) + sine(i, 880, 0.2); })},
        {"noise just under the ceiling", stereo([&](int, int) { return near(rng); })},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<float> out = limit(c.input, 333);
        for (std::size_t i = 0; i < std::size_t(kLag) * 2; ++i)
            ASSERT_EQ(out[i], 0.0f) << "delay line at " << i;
        for (std::size_t i = std::size_t(kLag) * 2; i < out.size(); ++i)
            ASSERT_EQ(out[i], c.input[i - std::size_t(kLag) * 2]) << "sample " << i;
    }
}

TEST(AudioLimiter, GainRecoversSlowlyAfterALoudBurst) {
    // A 100 ms burst at twice full scale, then quiet music.
    const std::vector<float> input =
        stereo([](int i, int) { return sine(i, 440, i < kRate / 10 ? 2.0 : 0.3); }, 2 * kRate);
    std::vector<float> gains;
    limit(input, 1, &gains);
    const int burstEnd = kRate / 10 + kLag;
    EXPECT_NEAR(gains[burstEnd - 1], AudioLimiter::kCeiling / 2.0f, 0.01f) << "held down through the burst";
    EXPECT_LT(gains[burstEnd + kRate / 100], 0.6f) << "10 ms later: no jump back up (that would pump)";
    EXPECT_GT(gains[burstEnd + kRate], 0.99f) << "a second later: back to full";
}

} // namespace
