// AudioChannel.h in the browser build: the same handle rules, the page's slots underneath.
#include "platform/mixer/AudioChannel.h"

#include "platform/mixer/AudioMixerState.h"
#include "platform/web/WebAudioCalls.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr int kVolumeSteps = 128; // the desktop mixer's volume steps: the same levels read back
}

// The other methods call this first, so a handle whose generation is refused never reaches the
// page's slot.
AudioResult AudioChannel::check() const {
    return audioMixerState().check(slot, generation);
}

AudioResult AudioChannel::isPlaying(bool* playing) const {
    bool paused = false;
    AudioResult result = getPaused(&paused);
    // A refused handle leaves paused false too, so the result must be tested as well.
    if (playing != nullptr)
        *playing = result == AudioResult::Ok && !paused;
    return result;
}

AudioResult AudioChannel::getPaused(bool* paused) const {
    AudioResult result = check();
    if (paused != nullptr)
        *paused = result == AudioResult::Ok && kvAudioPaused(slot) != 0;
    return result;
}

AudioResult AudioChannel::setVolume(float volume) {
    AudioResult result = check();
    if (result != AudioResult::Ok)
        return result;
    // Clamped before rounding, so the level stays within 0..128: 0.3 gives 38.4, rounds to 38 and
    // is sent as 0.296875.
    const long level = std::lround(std::clamp(volume, 0.0f, 1.0f) * kVolumeSteps);
    kvAudioVolume(slot, float(level) / kVolumeSteps);
    return AudioResult::Ok;
}

AudioResult AudioChannel::getVolume(float* volume) const {
    AudioResult result = check();
    // A refused handle writes 0 instead of leaving the caller's variable untouched.
    if (volume != nullptr)
        *volume = result == AudioResult::Ok ? kvAudioGetVolume(slot) : 0.0f;
    return result;
}

AudioResult AudioChannel::setPaused(bool paused) {
    AudioResult result = check();
    if (result != AudioResult::Ok)
        return result;
    // A paused slot still counts as playing on the page, so pausing alone does not make live()
    // false.
    kvAudioPause(slot, paused ? 1 : 0);
    return AudioResult::Ok;
}

AudioResult AudioChannel::stop() {
    AudioResult result = check();
    if (result != AudioResult::Ok)
        return result;
    // Once stopped, the slot no longer plays and live() turns false for this handle.
    kvAudioStop(slot);
    return AudioResult::Ok;
}
