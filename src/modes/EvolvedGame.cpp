/*
 * Runs the mode that is limited by lives: playerDied spends them and decides when the game is
 * over, drawHud shows what is left, and tick has nothing to count. The pattern table goes to
 * PatternMode at construction.
 */
#include "modes/EvolvedGame.h"

#include "objects/Player.h"
#include "platform/kit/Kit.h"
#include "render/Draw.h"

#include <cstdio>

EvolvedGame::EvolvedGame() : PatternMode(ModeImages::WithOrange, "evolvedScore", patternTable()) {}

std::vector<PatternSlot> EvolvedGame::patternTable() {
    const PatternSlot corners{PatternShape::CornerRounds, 3000, 0};
    const PatternSlot box{PatternShape::Box, 6000, 0};
    const PatternSlot ring{PatternShape::Ring, 1000, 0};
    const PatternSlot stream{PatternShape::Stream, 5000, 0};
    const PatternSlot edge{PatternShape::EdgeLine, 5000, 0};
    const PatternSlot orange{PatternShape::OrangeLine, 1000, 0};
    return {corners, corners, corners, corners, box,  box,    ring,  ring,
            ring,    stream,  stream,  edge,    edge, orange, orange};
}

bool EvolvedGame::playerDied(ObjectList& objects) {
    // Tested before the decrement, so three lives allow three restarts (2, 1, 0 left) and the
    // fourth death ends the game.
    if (lives < 1)
        return true;
    lives -= 1;
    restartAfterDeath(objects);
    return false;
}

bool EvolvedGame::drawHud(Draw* draw) {
    drawScoreLabel(*draw);
    setHudValueFont();
    char lifeText[32];
    std::snprintf(lifeText, sizeof lifeText, "Lives: %d", lives);
    kit().drawText(draw->width - 200, 40, hudGreen, lifeText);
    drawScoreValue(*draw, points);
    setHudLabelFont();
    return true;
}

void EvolvedGame::tick(std::shared_ptr<Player>) {}
