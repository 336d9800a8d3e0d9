// Effects: the seven short sounds, mono. The menu click peaks at -6 dBFS; the sounds of play sit
// under the music, which must stay in front while they pile up: the fire zap, ten a second for
// as long as the player fires, well under it; explosions and spawn chirps, which come in bursts
// as the shots land, a little under it.
#pragma once

#include "AudioFiles.h"

Pcm makeMenuClick();          // soft click, well under 100 ms
Pcm makeFireZap();            // short, soft-edged zap; heard ten times a second while firing
Pcm makeExplosion();          // punchy burst with a falling pitch, about 400 ms
Pcm makeSpawnChirp(int kind); // 0 blue, 1 green, 2 purple, 3 orange: four distinct ~250 ms chirps

constexpr float kEffectPeakDb = -6.0f;
// At -6 dBFS continuous fire, with the explosions of what it hit, summed to more than the
// music's own level and buried it (and clipped the mix).
constexpr float kFireZapPeakDb = -16.0f;
constexpr float kExplosionPeakDb = -15.0f;
constexpr float kSpawnPeakDb = -10.0f;
