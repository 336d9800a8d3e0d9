/*
 * Frees the SDL thread-local storage of the thread that calls it.
 */
#include "platform/sdl/SdlThreadData.h"

#include <SDL.h>

void releaseSdlThreadData() { SDL_TLSCleanup(); }
