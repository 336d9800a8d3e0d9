// AudioSound.h in the browser build: the page keeps what it decoded; the handle goes.
#include "platform/mixer/AudioSound.h"

AudioResult AudioSound::release() {
    delete this; // eleven sounds, loaded once for the module's life
    return AudioResult::Ok;
}
