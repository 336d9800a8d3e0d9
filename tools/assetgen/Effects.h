// Effects: the seven short sounds, mono, each peaking at about -6 dBFS but the fire zap, which
// sounds ten times a second for as long as the player fires and so sits well under the music.
#pragma once

#include "AudioFiles.h"

Pcm makeMenuClick();       // soft click, well under 100 ms
Pcm makeFireZap();         // short, soft-edged zap; heard ten times a second while firing
Pcm makeExplosion();       // punchy burst with a falling pitch, about 400 ms
Pcm makeSpawnChirp(int kind); // 0 blue, 1 green, 2 purple, 3 orange: four distinct ~250 ms chirps

constexpr float kEffectPeakDb = -6.0f;
// At -6 dBFS continuous fire summed to about the music's own level and buried it; 10 dB lower
// it is still crisp over the music and leaves the music clearly in front.
constexpr float kFireZapPeakDb = -16.0f;
