// Music: the four looping tracks, each composed here as tempo, chords, parts and sections, and
// rendered through Song so that it loops without a seam.
#pragma once

#include "AudioFiles.h"

Pcm composeMenuTheme(); // calm and atmospheric: slow pads, bells, a soft melody
Pcm composeEvolved();   // driving, 128 bpm: four-on-the-floor, rolling bass, arpeggio, lead
Pcm composeDeadline();  // urgent and fast, 170 bpm: broken beat, ticking clock, stabs
Pcm composeWaves();     // pulsing and building, 140 bpm: layers added section by section
