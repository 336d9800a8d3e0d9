// AudioMixerState: what the audio layer remembers about the open mixer, and the slot bookkeeping
// both back ends (SDL_mixer's channels, the page's Web Audio slots) share. AudioSystem writes it
// (open, close, every playback started) and AudioChannel reads it, so the two share it without
// calling each other. Private to the mixer room. One mixer is open at a time, so there is one
// state; it lives on the frame thread only (nothing here is touched by the audio thread).
#pragma once

#include "platform/mixer/AudioResult.h"

#include <cstdint>
#include <vector>

constexpr int kMusicSlot = -1; // AudioChannel::slot of the music stream

struct AudioMixerState {
    bool open = false;                         // between a successful init() and ~AudioSystem
    bool silent = false;                       // the fallback "dummy" driver is in use
    std::vector<std::uint32_t> slotGeneration; // per effect channel: the playback it last started
    std::uint32_t musicGeneration = 0;         // the stream playback last started
    // Never reset, so a handle from an earlier mixer never matches a playback of a later one.
    std::uint32_t lastGeneration = 0;

    // True while the playback (slot, generation) is still the one in its slot and has not ended;
    // a paused playback is live.
    bool live(int slot, std::uint32_t generation) const;
    // Ok for a live playback, Uninitialized with no mixer open, else InvalidHandle.
    AudioResult check(int slot, std::uint32_t generation) const;

    // After the back end opened with effectSlots channels (at least one is kept).
    void opened(int effectSlots, bool silentOutput);
    // After the back end closed: every handle goes stale.
    void closed();
    // The first effect slot holding no sound, as Mix_PlayChannel(-1) would take; -1 when all are.
    // Chosen here rather than by the back end so that the caller can put the slot's volume back at
    // full before the first sample is mixed (a slot keeps the volume its last effect was lowered to).
    int freeEffectSlot() const;
    // Records a playback just started in slot (an effect slot or kMusicSlot) and returns its
    // generation; the slot's earlier playback goes stale.
    std::uint32_t started(int slot);
};

// Whether the back end's slot (an effect channel or kMusicSlot) holds a sound, playing or paused;
// false once it ends or is halted. Each back end defines it: SDL_mixer's Mix_Playing and
// Mix_PlayingMusic on the desktop, the page's slots in the browser.
bool slotHoldsSound(int slot);

AudioMixerState& audioMixerState();
