// AudioLimiter: the master limiter on the mixed output, so that no combination of music and
// effects ever clips. Runs on the audio thread, inside SDL_mixer's post-mix callback, on the mix
// in 32-bit float (which SDL_mixer sums without clamping) before SDL converts it for the device.
// Below its ceiling it changes nothing but the look-ahead delay; above it, the gain comes down
// smoothly in time for the peak and recovers slowly, so it is heard as loudness, not distortion.
// Owned by AudioSystem; nothing else may touch it while the device runs.
#pragma once

#include <vector>

class AudioLimiter {
  public:
    static constexpr int kLookAheadFrames = 64;     // about 1.5 ms at 44,100 Hz: the output's delay
    static constexpr float kCeiling = 0.944f;       // -0.5 dBFS, headroom for the device's conversion
    static constexpr double kReleaseSeconds = 0.15; // time constant of the gain's recovery

    AudioLimiter(int channels, int sampleRate);

    // Limits frames interleaved frames in place; any length, called block after block.
    void process(float* samples, int frames);
    // Back to silence and full gain, as if new.
    void reset();
    float gain() const { return currentGain; } // 1 when not limiting

  private:
    int channels;
    float releaseStep;          // fraction of the way back to full gain per frame
    std::vector<float> delayed; // kLookAheadFrames frames, a ring
    std::vector<float> needed;  // per frame in the ring: the gain that keeps it under the ceiling
    std::vector<float> held;    // the windowed minimum of needed, last kLookAheadFrames values
    double heldSum = 0;         // sum of held
    int position = 0;           // ring index of the oldest frame
    float currentGain = 1.0f;
};
