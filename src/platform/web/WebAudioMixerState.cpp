// AudioMixerState.h in the browser build: a slot is live while the page says it plays.
#include "platform/mixer/AudioMixerState.h"

#include "platform/web/WebAudioCalls.h"

AudioMixerState& audioMixerState() {
    static AudioMixerState state;
    return state;
}

bool AudioMixerState::live(int slot, std::uint32_t generation) const {
    if (!open || generation == 0) return false;
    if (slot == kMusicSlot) return generation == musicGeneration && kvAudioPlaying(kMusicSlot) != 0;
    if (slot < 0 || slot >= static_cast<int>(slotGeneration.size())) return false;
    // Playing or paused: the page keeps a paused slot's sound.
    return generation == slotGeneration[slot] && kvAudioPlaying(slot) != 0;
}
