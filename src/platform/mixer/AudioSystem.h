// AudioSystem: the mixer, on SDL2_mixer. One exists at a time, owned by whoever created it (the
// SoundManager). Music streams through the mixer's music stream, effects play as loaded chunks on
// the mixer's channels; where no audio device opens it falls back to a silent output so every
// call still behaves.
#pragma once

#include "platform/mixer/AudioResult.h"

#include <memory>
#include <string>

class AudioSound;
class AudioChannel;

class AudioSystem {
  public:
    static AudioResult create(std::unique_ptr<AudioSystem>& out);
    ~AudioSystem(); // stops everything and closes the device; sounds must be released first

    // Opens the device with maxChannels effect channels. flags and extraDriverData are unused.
    AudioResult init(int maxChannels, unsigned flags, void* extraDriverData);
    // Loads a file: mode kAudioCreateStream (| kAudioLoopNormal) for music, kAudioHardware for an
    // effect. On failure *sound is null. The caller releases the sound with AudioSound::release.
    AudioResult createSound(const std::string& path, unsigned mode, void* exinfo, AudioSound** sound);
    // Starts a sound on a free channel (channelId must be kAudioChannelFree) and writes its handle.
    // A stream replaces whatever stream was playing (its handle goes stale).
    AudioResult playSound(int channelId, AudioSound* sound, bool paused, AudioChannel* channel);
    // Per-frame housekeeping; cheap.
    AudioResult update();

    bool silent() const; // true when no device opened and the silent fallback is in use

    // The level every channel and the music are mixed at, 0.0 .. 1.0 (clamped, in steps of
    // 1/128); 1.0 until changed. It belongs to the mixer library rather than to one system, so it
    // holds with no system open and carries over to the next one: a caller that lowers it puts
    // it back.
    static void setMasterVolume(float volume);
    // Makes every later opening of the audio take SDL's silent driver (where nobody listens, as
    // in a verification, and no device may exist).
    static void useSilentDriver();

  private:
    AudioSystem() = default;
    AudioResult playStream(AudioSound& sound, AudioChannel& started);
    AudioResult playEffect(AudioSound& sound, AudioChannel& started);
    // Points started at the playback the back end has just begun in slot; Ok.
    static AudioResult markStarted(int slot, AudioChannel& started);
};
