/*
 * Tells whether a handle still names its playback by comparing generations and asking the back end
 * if the slot still holds sound. The numbers come from one counter raised in started(), so a
 * replaced playback fails the comparison, and one that ended by itself fails slotHoldsSound().
 * opened() must come before started(), which indexes slotGeneration without a range check.
 */
#include "platform/mixer/AudioMixerState.h"

AudioMixerState& audioMixerState() {
    static AudioMixerState state;
    return state;
}

bool AudioMixerState::live(int slot, std::uint32_t generation) const {
    // Slots start at generation 0, so without this test a default generation would match a slot
    // not yet played.
    if (!open || generation == 0)
        return false;
    if (slot == kMusicSlot)
        return generation == musicGeneration && slotHoldsSound(kMusicSlot);
    if (slot < 0 || slot >= static_cast<int>(slotGeneration.size()))
        return false;
    return generation == slotGeneration[slot] && slotHoldsSound(slot);
}

AudioResult AudioMixerState::check(int slot, std::uint32_t generation) const {
    if (!open)
        return AudioResult::Uninitialized;
    return live(slot, generation) ? AudioResult::Ok : AudioResult::InvalidHandle;
}

void AudioMixerState::opened(int effectSlots, bool silentOutput) {
    open = true;
    silent = silentOutput;
    slotGeneration.assign(effectSlots > 0 ? effectSlots : 1, 0);
    musicGeneration = 0;
}

void AudioMixerState::closed() {
    open = false;
    silent = false;
    slotGeneration.clear();
    musicGeneration = 0;
}

int AudioMixerState::freeEffectSlot() const {
    const int count = static_cast<int>(slotGeneration.size());
    for (int slot = 0; slot < count; ++slot)
        if (!slotHoldsSound(slot))
            return slot;
    return -1;
}

std::uint32_t AudioMixerState::started(int slot) {
    // If playbacks 1 and 2 both start in slot 0, it holds 2 and handle 1 is stale.
    const std::uint32_t generation = ++lastGeneration;
    if (slot == kMusicSlot)
        musicGeneration = generation;
    else
        slotGeneration[std::size_t(slot)] = generation;
    return generation;
}
