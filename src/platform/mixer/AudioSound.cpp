#include "platform/mixer/AudioSound.h"

#include <SDL_mixer.h>

AudioResult AudioSound::release() {
    // Freeing halts the sound wherever it plays, so no channel is left mixing freed samples.
    if (music != nullptr)
        Mix_FreeMusic(music);
    if (chunk != nullptr)
        Mix_FreeChunk(chunk);
    delete this;
    return AudioResult::Ok;
}
