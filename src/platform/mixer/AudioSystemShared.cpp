// The AudioSystem calls both back ends answer alike, over the slot bookkeeping of
// AudioMixerState; what differs (opening the output, loading, starting a sound) is in each back
// end's own file: AudioSystem.cpp on SDL_mixer, web/WebAudioSystem.cpp on the page's Web Audio.
#include "platform/mixer/AudioChannel.h"
#include "platform/mixer/AudioMixerState.h"
#include "platform/mixer/AudioSound.h"
#include "platform/mixer/AudioSystem.h"

AudioResult AudioSystem::create(std::unique_ptr<AudioSystem>& out) {
    out.reset(new AudioSystem());
    return AudioResult::Ok;
}

AudioResult AudioSystem::playSound(int channelId, AudioSound* sound, bool paused, AudioChannel* channel) {
    AudioChannel started;
    AudioResult result = AudioResult::InvalidHandle;
    if (!audioMixerState().open)
        result = AudioResult::Uninitialized;
    else if (channelId == kAudioChannelFree && sound != nullptr)
        result = sound->isStream() ? playStream(*sound, started) : playEffect(*sound, started);
    if (result == AudioResult::Ok && paused)
        started.setPaused(true);
    if (channel != nullptr)
        *channel = started;
    return result;
}

AudioResult AudioSystem::markStarted(int slot, AudioChannel& started) {
    started.slot = slot;
    started.generation = audioMixerState().started(slot);
    return AudioResult::Ok;
}

AudioResult AudioSystem::update() {
    // Both back ends mix on their own (SDL_mixer's thread, the page's audio graph) and need no
    // per-frame call; kept for the game's frame.
    return audioMixerState().open ? AudioResult::Ok : AudioResult::Uninitialized;
}

bool AudioSystem::silent() const {
    return audioMixerState().silent;
}
