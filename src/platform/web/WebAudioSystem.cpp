// AudioSystem.h in the browser build: the same calls and answers as on SDL_mixer, played by the
// page through Web Audio (web/game/kavoryn-page.js: one gain per slot, the desktop's limiter on the
// sum). Under node, where there is no page, the page's side answers as a silent mixer would.
#include "platform/mixer/AudioSystem.h"

#include "platform/mixer/AudioChannel.h"
#include "platform/mixer/AudioMixerState.h"
#include "platform/mixer/AudioSound.h"
#include "platform/web/WebAudioCalls.h"

#include <algorithm>
#include <cmath>

bool slotHoldsSound(int slot) {
    // Playing or paused: the page keeps a paused slot's sound.
    return kvAudioPlaying(slot) != 0;
}

AudioSystem::~AudioSystem() {
    AudioMixerState& state = audioMixerState();
    if (!state.open)
        return;
    kvAudioStopAll();
    state.closed();
}

AudioResult AudioSystem::init(int maxChannels, unsigned, void*) {
    AudioMixerState& state = audioMixerState();
    if (state.open)
        return AudioResult::Ok;
    state.opened(maxChannels, kvAudioOpen() == 0);
    return AudioResult::Ok;
}

AudioResult AudioSystem::createSound(const std::string& path, unsigned mode, void*, AudioSound** sound) {
    if (sound == nullptr)
        return AudioResult::InvalidHandle;
    *sound = nullptr;
    if (!audioMixerState().open)
        return AudioResult::Uninitialized;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return AudioResult::FileNotFound;
    std::fclose(file);
    // The page decodes in the background; a sound asked for before it is ready is not heard.
    const int number = kvAudioLoad(path.c_str());
    if (number <= 0)
        return AudioResult::Format;
    auto* loaded = new AudioSound();
    loaded->pageSound = number;
    loaded->stream = (mode & kAudioCreateStream) != 0;
    loaded->looping = loaded->stream && (mode & kAudioLoopNormal) != 0;
    *sound = loaded;
    return AudioResult::Ok;
}

AudioResult AudioSystem::playStream(AudioSound& sound, AudioChannel& started) {
    kvAudioPlay(sound.pageSound, kMusicSlot, sound.looping ? 1 : 0);
    return markStarted(kMusicSlot, started);
}

AudioResult AudioSystem::playEffect(AudioSound& sound, AudioChannel& started) {
    const int slot = audioMixerState().freeEffectSlot();
    if (slot < 0)
        return AudioResult::ChannelAlloc;
    kvAudioVolume(slot, 1.0f);
    kvAudioPlay(sound.pageSound, slot, 0);
    return markStarted(slot, started);
}

// The page's Web Audio slots are the only output: there is no driver to choose.
void AudioSystem::useSilentDriver() {}

void AudioSystem::setMasterVolume(float volume) {
    // The desktop mixer's 128 steps, so a level reads the same in both builds.
    kvAudioMasterVolume(float(std::lround(std::clamp(volume, 0.0f, 1.0f) * 128)) / 128);
}
