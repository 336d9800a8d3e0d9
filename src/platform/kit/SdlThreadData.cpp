/*
 * Frees SDL's storage for the calling thread only; other threads keep theirs.
 */
#include "platform/kit/SdlThreadData.h"

#include <SDL.h>

void releaseSdlThreadData() { SDL_TLSCleanup(); }
