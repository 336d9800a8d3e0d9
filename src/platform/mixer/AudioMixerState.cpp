#include "platform/mixer/AudioMixerState.h"

#include <SDL_mixer.h>

AudioMixerState& audioMixerState() {
    static AudioMixerState state;
    return state;
}

bool AudioMixerState::live(int slot, std::uint32_t generation) const {
    if (!open || generation == 0)
        return false;
    if (slot == kMusicSlot)
        return generation == musicGeneration && Mix_PlayingMusic() != 0;
    if (slot < 0 || slot >= static_cast<int>(slotGeneration.size()))
        return false;
    // Mix_Playing stays 1 while paused and drops to 0 when the chunk ends or is halted.
    return generation == slotGeneration[slot] && Mix_Playing(slot) != 0;
}
