// AudioSound: one loaded sound file, either a stream (music) or a whole-loaded effect. Made by
// AudioSystem::createSound, freed by release(); a sound still playing is stopped first.
#pragma once

#include "platform/mixer/AudioResult.h"

struct Mix_Chunk;
typedef struct _Mix_Music Mix_Music;

class AudioSound {
public:
    AudioResult release(); // deletes this object
    bool isStream() const { return music != nullptr; }
    bool loops() const { return looping; }

private:
    friend class AudioSystem;
    friend class AudioChannel;
    AudioSound() = default;
    ~AudioSound() = default;
    Mix_Chunk* chunk = nullptr;  // effects: owned
    Mix_Music* music = nullptr;  // streams: owned
    bool looping = false;
};
