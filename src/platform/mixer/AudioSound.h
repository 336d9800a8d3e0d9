// AudioSound: one loaded sound file, either a stream (music) or a whole-loaded effect. Made by
// AudioSystem::createSound, freed by release(); a sound still playing is stopped first. The
// browser build keeps the page's number for the sound instead of SDL_mixer's objects.
#pragma once

#include "platform/mixer/AudioResult.h"

struct Mix_Chunk;
typedef struct _Mix_Music Mix_Music;

class AudioSound {
  public:
    AudioResult release(); // deletes this object
    bool isStream() const { return stream; }
    bool loops() const { return looping; }

  private:
    friend class AudioSystem;
    friend class AudioChannel;
    AudioSound() = default;
    ~AudioSound() = default;
#ifdef __EMSCRIPTEN__
    int pageSound = 0; // the page's number for the decoded sound; 0: none
#else
    Mix_Chunk* chunk = nullptr; // effects: owned
    Mix_Music* music = nullptr; // streams: owned
#endif
    bool stream = false; // music, played on the music stream
    bool looping = false;
};
