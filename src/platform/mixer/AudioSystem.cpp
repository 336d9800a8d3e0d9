#include "platform/mixer/AudioSystem.h"

#include "platform/files/DataRoot.h"
#include "platform/mixer/AlsaQuiet.h"
#include "platform/mixer/AudioChannel.h"
#include "platform/mixer/AudioLimiter.h"
#include "platform/mixer/AudioMixerState.h"
#include "platform/mixer/AudioSound.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

namespace {

constexpr int kFrequency = 44100;  // Hz
constexpr int kOutputChannels = 2; // stereo
constexpr int kChunkSize = 1024;   // sample frames per mix, about 23 ms
// SDL_mixer sums channels in the device's format: into 16 bits it clamps every sample that
// overflows, and a limiter after it would see the damage already done; in float it sums freely,
// the limiter brings the peaks down, and SDL converts for the device afterwards.
constexpr Uint16 kMixFormat = AUDIO_F32SYS;

// Runs on the audio thread for every mixed block; installed only over a float mix.
void SDLCALL limitMix(void* limiter, Uint8* stream, int bytes) {
    const int frames = bytes / int(sizeof(float) * kOutputChannels);
    static_cast<AudioLimiter*>(limiter)->process(reinterpret_cast<float*>(stream), frames);
}

// The limiter of the open device; touched by the audio thread only between Mix_SetPostMix calls.
std::unique_ptr<AudioLimiter>& masterLimiter() {
    static std::unique_ptr<AudioLimiter> limiter;
    return limiter;
}

void installLimiter() {
    int frequency = 0, channels = 0;
    Uint16 format = 0;
    if (Mix_QuerySpec(&frequency, &format, &channels) == 0 || format != kMixFormat ||
        channels != kOutputChannels)
        return; // a mix the limiter cannot read: play it as it comes
    masterLimiter() = std::make_unique<AudioLimiter>(channels, frequency);
    Mix_SetPostMix(limitMix, masterLimiter().get());
}

bool openDevice() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return false;
    if (Mix_OpenAudio(kFrequency, kMixFormat, kOutputChannels, kChunkSize) == 0)
        return true;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
}

// A machine without a sound device still plays the game: the mixer runs on SDL's silent driver.
// The hint is forced over any SDL_AUDIODRIVER setting and cleared again, so that a later mixer
// tries the real device (or the one the environment names) first.
bool openSilentDevice() {
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
    bool opened = openDevice();
    SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    return opened;
}

} // namespace

bool slotHoldsSound(int slot) {
    // Mix_Playing stays 1 while paused and drops to 0 when the chunk ends or is halted.
    return slot == kMusicSlot ? Mix_PlayingMusic() != 0 : Mix_Playing(slot) != 0;
}

AudioSystem::~AudioSystem() {
    AudioMixerState& state = audioMixerState();
    if (!state.open)
        return;
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    Mix_SetPostMix(nullptr, nullptr); // waits for a mix in progress: the limiter is free after it
    masterLimiter().reset();
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    state.closed();
}

AudioResult AudioSystem::init(int maxChannels, unsigned, void*) {
    AudioMixerState& state = audioMixerState();
    if (state.open)
        return AudioResult::Ok;
    bool silent = false;
    bool opened = false;
    std::string why;
    {
        AlsaQuiet quiet; // the probe's library noise, not the outcome
        opened = openDevice();
        if (!opened)
            why = SDL_GetError();
    }
    if (!opened) {
        if (!openSilentDevice()) {
            std::fprintf(stderr, "Kavoryn: cannot start sound: %s\n", SDL_GetError());
            return AudioResult::Uninitialized;
        }
        silent = true;
        std::fprintf(stderr, "Kavoryn: no sound device (%s); playing without sound\n", why.c_str());
    }
    installLimiter();
    // The decoders are loaded on first use when this fails; WAV needs none.
    Mix_Init(MIX_INIT_OGG | MIX_INIT_MP3);
    state.opened(Mix_AllocateChannels(maxChannels > 0 ? maxChannels : 1), silent);
    return AudioResult::Ok;
}

void AudioSystem::useSilentDriver() {
    SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
}

AudioResult AudioSystem::createSound(const std::string& path, unsigned mode, void*, AudioSound** sound) {
    if (sound == nullptr)
        return AudioResult::InvalidHandle;
    *sound = nullptr;
    if (!audioMixerState().open)
        return AudioResult::Uninitialized;
    SDL_RWops* file = SDL_RWFromFile(dataFile(path).c_str(), "rb");
    if (file == nullptr)
        return AudioResult::FileNotFound;
    // The decoders read the format from the content, whatever the file's extension.
    auto* loaded = new AudioSound();
    if (mode & kAudioCreateStream) {
        loaded->music = Mix_LoadMUS_RW(file, 1);
        loaded->stream = loaded->music != nullptr;
        loaded->looping = (mode & kAudioLoopNormal) != 0;
    } else {
        // Closed here rather than by the loader: SDL_mixer 2.6 leaves the file open when it
        // rejects a very short one.
        loaded->chunk = Mix_LoadWAV_RW(file, 0);
        SDL_RWclose(file);
    }
    if (loaded->music == nullptr && loaded->chunk == nullptr) {
        delete loaded;
        return AudioResult::Format;
    }
    *sound = loaded;
    return AudioResult::Ok;
}

AudioResult AudioSystem::playStream(AudioSound& sound, AudioChannel& started) {
    Mix_VolumeMusic(MIX_MAX_VOLUME);
    // Halts whatever stream was on; the new generation makes that stream's handle stale.
    if (Mix_PlayMusic(sound.music, sound.looping ? -1 : 0) != 0)
        return AudioResult::Format;
    return markStarted(kMusicSlot, started);
}

AudioResult AudioSystem::playEffect(AudioSound& sound, AudioChannel& started) {
    const int slot = audioMixerState().freeEffectSlot();
    if (slot < 0)
        return AudioResult::ChannelAlloc;
    Mix_Volume(slot, MIX_MAX_VOLUME);
    if (Mix_PlayChannel(slot, sound.chunk, 0) < 0)
        return AudioResult::Format;
    return markStarted(slot, started);
}

void AudioSystem::setMasterVolume(float volume) {
    Mix_MasterVolume(static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME)));
}
