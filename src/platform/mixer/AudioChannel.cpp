/*
 * Each call first asks the shared mixer state whether this handle's slot and generation still name
 * a live playback, and goes on to SDL_mixer only on Ok. Music has its own SDL_mixer functions, so
 * kMusicSlot is branched off each time: passed as a channel number, its -1 would mean all
 * channels. On failure the getters still write false or 0 to a non-null pointer, while the setters
 * change nothing.
 */
#include "platform/mixer/AudioChannel.h"

#include "platform/mixer/AudioMixerState.h"

#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>

AudioResult AudioChannel::check() const {
    return audioMixerState().check(slot, generation);
}

AudioResult AudioChannel::isPlaying(bool* playing) const {
    bool paused = false;
    AudioResult result = getPaused(&paused);
    // A stale handle and a paused one both give false; only the result tells them apart.
    if (playing != nullptr)
        *playing = result == AudioResult::Ok && !paused;
    return result;
}

AudioResult AudioChannel::getPaused(bool* paused) const {
    AudioResult result = check();
    if (paused != nullptr)
        *paused = result == AudioResult::Ok &&
                  (slot == kMusicSlot ? Mix_PausedMusic() != 0 : Mix_Paused(slot) != 0);
    return result;
}

AudioResult AudioChannel::setVolume(float volume) {
    AudioResult result = check();
    if (result != AudioResult::Ok)
        return result;
    // 1.0 gives 128 and 0.3 gives 38. The clamp also keeps negative levels from SDL_mixer, which
    // takes -1 as a query.
    int level = static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
    if (slot == kMusicSlot)
        Mix_VolumeMusic(level);
    else
        Mix_Volume(slot, level);
    return AudioResult::Ok;
}

AudioResult AudioChannel::getVolume(float* volume) const {
    AudioResult result = check();
    if (volume != nullptr) {
        int level = 0;
        if (result == AudioResult::Ok)
            level = slot == kMusicSlot ? Mix_VolumeMusic(-1) : Mix_Volume(slot, -1);
        *volume = static_cast<float>(level) / MIX_MAX_VOLUME;
    }
    return result;
}

AudioResult AudioChannel::setPaused(bool paused) {
    AudioResult result = check();
    if (result != AudioResult::Ok)
        return result;
    if (slot == kMusicSlot)
        paused ? Mix_PauseMusic() : Mix_ResumeMusic();
    else
        paused ? Mix_Pause(slot) : Mix_Resume(slot);
    return AudioResult::Ok;
}

AudioResult AudioChannel::stop() {
    AudioResult result = check();
    if (result != AudioResult::Ok)
        return result;
    // Once halted the slot holds no sound, so this handle goes stale with its generation
    // unchanged.
    if (slot == kMusicSlot)
        Mix_HaltMusic();
    else
        Mix_HaltChannel(slot);
    return AudioResult::Ok;
}
