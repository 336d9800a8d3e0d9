#include "platform/mixer/AlsaQuiet.h"

// No ALSA here: nothing prints behind the game's back.
AlsaQuiet::AlsaQuiet() {}
AlsaQuiet::~AlsaQuiet() {}
