// Song: a loop-aware sequencer and mixer. Voices are placed at beats on a loop of whole bars;
// anything ringing past the loop's end wraps into its start, and the reverb, delay and limiter
// run over the loop twice, so the rendered file loops without a seam.
#pragma once

#include "Synth.h"

struct MixSettings {
    float roomSize = 0.84f;     // reverb feedback, 0.7..0.9
    float damping = 0.35f;      // reverb high damping
    float reverbReturn = 0.5f;  // reverb level in the mix
    double delayBeats = 0.75;   // ping-pong delay time
    float delayFeedback = 0.4f; // each echo's level relative to the last
    float delayReturn = 0.35f;  // delay level in the mix
    float presence = 0.5f;      // extra level above ~3 kHz, so leads and hats cut through
    float targetRmsDb = -19.0f; // loudness of the finished loop
    float ceilingDb = -1.5f;    // the limiter keeps every sample under this
};

class Song {
  public:
    Song(double bpm, int bars);

    double beatSeconds() const { return 60.0 / bpm; }
    std::size_t length() const { return frames; } // samples per channel
    int bars() const { return barCount; }

    // Adds a mono voice at a beat (from the loop's start), equal-power panned (-1 left, +1 right),
    // with sends to the reverb and delay. pumped voices duck on every beat, as if the kick
    // squeezed them.
    void place(const Buffer& voice, double beat, float gain, float pan, float reverb = 0.0f,
               float delay = 0.0f, bool pumped = false);
    void setPump(float depth) { pumpDepth = depth; }

    Pcm mixdown(const MixSettings& mix) const;

  private:
    float pumpAt(std::size_t sample) const;

    double bpm;
    int barCount;
    std::size_t frames;
    float pumpDepth = 0.0f;
    Buffer dryL, dryR, revL, revR, dlyL, dlyR;
};
