// The committed sounds under data/sounds: each opens through the game's audio layer in the mode the
// sound table gives it, and, decoded as the mixer hears it, none clips, each lasts as long as its
// use allows, and each music loop's end runs into its start without a jump.
#include "support/KitFixture.h"

#include "platform/mixer/AudioSound.h"
#include "platform/mixer/AudioSystem.h"

#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

namespace {

struct SoundFile {
    const char* name;
    bool music;
    double minSeconds, maxSeconds;
    double peakDb; // effects: where the generator puts the peak
};

const SoundFile kSounds[] = {
    {"evolved.mp3", true, 60, 120, 0},
    {"main_menu_music.ogg", true, 60, 120, 0},
    {"deadline.ogg", true, 60, 120, 0},
    {"waves.ogg", true, 60, 120, 0},
    {"menu_nav_sound.mp3", false, 0.01, 0.1, -6},
    // The sounds of play sit under the music; the fire zap, ten a second, well under it.
    {"fire_normal.wav", false, 0.01, 0.12, -16},
    {"enemy_explode.ogg", false, 0.3, 0.5, -15},
    {"enemy_blue_spawn.ogg", false, 0.15, 0.35, -10},
    {"enemy_green_spawn.ogg", false, 0.15, 0.35, -10},
    {"enemy_purple_spawn.ogg", false, 0.15, 0.35, -10},
    {"enemy_orange_spawn.ogg", false, 0.15, 0.35, -10},
};

std::string pathOf(const SoundFile& s) {
    return std::string(KAVORYN_DATA_DIR) + "/sounds/" + s.name;
}

class GeneratedSound : public KitFixture {
  protected:
    void SetUp() override {
        KitFixture::SetUp();
        ASSERT_EQ(AudioSystem::create(system), AudioResult::Ok);
        ASSERT_EQ(system->init(32, kAudioInitNormal, nullptr), AudioResult::Ok);
    }
    void TearDown() override {
        system.reset();
        KitFixture::TearDown();
    }
    std::unique_ptr<AudioSystem> system;
};

TEST_F(GeneratedSound, EveryFileOpensThroughTheAudioLayer) {
    for (const SoundFile& s : kSounds) {
        SCOPED_TRACE(s.name);
        AudioSound* sound = nullptr;
        const unsigned mode = s.music ? kAudioCreateStream | kAudioLoopNormal : kAudioHardware;
        ASSERT_EQ(system->createSound(pathOf(s), mode, nullptr, &sound), AudioResult::Ok);
        ASSERT_NE(sound, nullptr);
        EXPECT_EQ(sound->isStream(), s.music);
        EXPECT_EQ(sound->release(), AudioResult::Ok);
    }
}

// The whole file decoded by the mixer into its output format, as 16-bit samples, interleaved.
struct Decoded {
    int channels = 0;
    std::vector<std::int16_t> samples;
    std::size_t frames() const { return samples.size() / std::size_t(channels); }
};

// Decoding a minute of music takes a while: each file is decoded once per test run.
const Decoded& decode(const std::string& path) {
    static std::map<std::string, Decoded> cache;
    auto found = cache.find(path);
    if (found != cache.end())
        return found->second;
    Decoded& d = cache[path];
    int rate = 0, channels = 0;
    Uint16 format = 0;
    if (Mix_QuerySpec(&rate, &format, &channels) == 0 || (format != AUDIO_S16SYS && format != AUDIO_F32SYS) ||
        rate != 44100) {
        cache.erase(path);
        static const Decoded none;
        return none;
    }
    Mix_Chunk* chunk = Mix_LoadWAV(path.c_str());
    if (chunk == nullptr) {
        cache.erase(path);
        static const Decoded none;
        return none;
    }
    d.channels = channels;
    if (format == AUDIO_F32SYS) { // a float mixer: as 16 bits, the way SDL converts for a device
        const auto* begin = reinterpret_cast<const float*>(chunk->abuf);
        for (const float* f = begin; f < begin + chunk->alen / 4; ++f)
            d.samples.push_back(std::int16_t(std::clamp(*f, -1.0f, 1.0f) * 32767.0f));
    } else {
        const auto* begin = reinterpret_cast<const std::int16_t*>(chunk->abuf);
        d.samples.assign(begin, begin + chunk->alen / 2);
    }
    Mix_FreeChunk(chunk);
    return d;
}

TEST_F(GeneratedSound, DecodedSoundsNeverClipAndLastAsLongAsTheirUseAllows) {
    for (const SoundFile& s : kSounds) {
        SCOPED_TRACE(s.name);
        const Decoded d = decode(pathOf(s));
        ASSERT_GT(d.channels, 0) << "the mixer cannot decode it";
        const double seconds = double(d.frames()) / 44100.0;
        EXPECT_GE(seconds, s.minSeconds);
        EXPECT_LE(seconds, s.maxSeconds);
        int peak = 0;
        for (std::int16_t v : d.samples)
            peak = std::max(peak, std::abs(int(v)));
        const double peakDb = 20 * std::log10(std::max(peak, 1) / 32768.0);
        EXPECT_LT(peak, 32767) << "clipped";
        if (s.music) {
            EXPECT_LT(peakDb, -1.0) << "music leaves headroom";
        } else {
            EXPECT_NEAR(peakDb, s.peakDb, 2.5) << "effects peak where the generator puts them";
        }
    }
}

// A seamless loop continues across its loop point as smoothly as it does anywhere inside: the
// second difference there is no larger than the largest one in a thousand inside the loop.
TEST_F(GeneratedSound, MusicLoopsRunFromTheirEndIntoTheirStartWithoutAJump) {
    for (const SoundFile& s : kSounds) {
        if (!s.music)
            continue;
        SCOPED_TRACE(s.name);
        const Decoded d = decode(pathOf(s));
        ASSERT_GT(d.channels, 0);
        const std::size_t n = d.frames();
        auto at = [&](std::size_t i, int c) { return int(d.samples[(i % n) * d.channels + c]); };
        auto bend = [&](std::size_t i, int c) {
            return std::abs(at(i + 1, c) - 2 * at(i, c) + at(i - 1, c));
        };
        std::vector<int> inside;
        int seam = 0;
        for (int c = 0; c < d.channels; ++c) {
            for (std::size_t i = 1; i + 1 < n; ++i)
                inside.push_back(bend(i, c));
            seam = std::max({seam, bend(n - 1, c), bend(n, c)});
        }
        std::nth_element(inside.begin(), inside.begin() + inside.size() * 999 / 1000, inside.end());
        const int typical = inside[inside.size() * 999 / 1000];
        EXPECT_LE(seam, std::max(typical, 32)) << "seam " << seam << ", inside " << typical;
    }
}

} // namespace
