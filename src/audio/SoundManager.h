// SoundManager: all music and effects. Owns the audio system and the table of eleven sounds,
// loaded at construction, and remembers the channel of the last music and of the last effect.
// Owned by World; every menu keeps a shared pointer to it.
#pragma once

#include "platform/mixer/AudioChannel.h"

#include <memory>
#include <string>
#include <vector>

class AudioSound;
class AudioSystem;

class SoundManager {
  public:
    SoundManager();
    ~SoundManager();

    // One table entry; on failure shows the "Unable to load sound" box and closes the kit, and
    // still returns (a null sound) so the table keeps its eleven entries.
    AudioSound* loadSound(const std::string& path, bool stream);
    // An index of SoundIndexes.h: music (only when no music is live) or an effect; std::out_of_range
    // for any other.
    void play(int index);
    void stopMusic();
    void pauseMusic(bool paused);
    void update(); // once per game frame

    std::vector<AudioSound*> sounds; // the table, index = position; released by the destructor
    std::unique_ptr<AudioSystem> system;
    AudioChannel musicChannel;   // the music started last
    AudioChannel effectsChannel; // the effect started last
};
