// AudioMixerState: what the audio layer remembers about the open mixer. AudioSystem writes it
// (open, close, every playback started) and AudioChannel reads it, so the two share it without
// calling each other. Private to the mixer room. One mixer is open at a time, so there is one
// state; it lives on the frame thread only (nothing here is touched by the audio thread).
#pragma once

#include <cstdint>
#include <vector>

constexpr int kMusicSlot = -1; // AudioChannel::slot of the music stream

struct AudioMixerState {
    bool open = false;                       // between a successful init() and ~AudioSystem
    bool silent = false;                     // the fallback "dummy" driver is in use
    std::vector<std::uint32_t> slotGeneration; // per effect channel: the playback it last started
    std::uint32_t musicGeneration = 0;       // the stream playback last started
    // Never reset, so a handle from an earlier mixer never matches a playback of a later one.
    std::uint32_t lastGeneration = 0;

    // True while the playback (slot, generation) is still the one in its slot and has not ended;
    // a paused playback is live.
    bool live(int slot, std::uint32_t generation) const;
};

AudioMixerState& audioMixerState();
