// Effects: the seven short sounds, mono, each peaking at about -6 dBFS.
#pragma once

#include "AudioFiles.h"

Pcm makeMenuClick();       // soft click, well under 100 ms
Pcm makeFireZap();         // short, soft-edged zap; heard ten times a second while firing
Pcm makeExplosion();       // punchy burst with a falling pitch, about 400 ms
Pcm makeSpawnChirp(int kind); // 0 blue, 1 green, 2 purple, 3 orange: four distinct ~250 ms chirps

constexpr float kEffectPeakDb = -6.0f;
