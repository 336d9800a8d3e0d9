/*
 * Ties pixel writing to the player's per-frame hook, with drawEveryFrame captured by value.
 */
#include "replay/ReplayPlayback.h"

#include "render/Draw.h"
#include "replay/ReplayPlayer.h"

void writePixelsWhenSeen(ReplayPlayer& player, bool drawEveryFrame) {
    player.beforeFrame = [drawEveryFrame](std::uint32_t, bool seen) {
        Draw::pixelWrites = seen || drawEveryFrame;
    };
}
