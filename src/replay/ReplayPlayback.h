// Playing a recording back one frame at a time (the browser's watch page): pixels are written only
// for the frames the player says someone will see, as the desktop's playback does.
#pragma once

class ReplayPlayer;

// Sets the player's beforeFrame so that the drawing writes pixels only in frames that are seen
// (in every frame when drawEveryFrame, the slow reference). Draw::pixelWrites is left as the
// last frame set it: restore it to true once playback is over.
void writePixelsWhenSeen(ReplayPlayer& player, bool drawEveryFrame);
