// AudioChannel: a handle to one playback. It remembers which playback it started (slot and
// generation), so once that playback is stopped, finished or replaced every call answers
// InvalidHandle and never touches another sound. A default handle is stale from the start.
#pragma once

#include "platform/mixer/AudioResult.h"

#include <cstdint>

class AudioChannel {
  public:
    // Ok while the playback is live, playing or paused (*playing tells which); InvalidHandle once
    // it is gone.
    AudioResult isPlaying(bool* playing) const;
    AudioResult getPaused(bool* paused) const;
    AudioResult setVolume(float volume);        // 0.0 .. 1.0, clamped
    AudioResult getVolume(float* volume) const; // as the mixer holds it, in steps of 1/128
    AudioResult setPaused(bool paused);
    AudioResult stop();

  private:
    friend class AudioSystem;
    AudioResult check() const; // Ok when live, else why not
    int slot = -2;             // effect channel 0..n-1, or kMusicSlot; -2: never played
    std::uint32_t generation = 0;
};
