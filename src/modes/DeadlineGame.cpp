#include "modes/DeadlineGame.h"

#include "objects/Player.h"
#include "platform/kit/Kit.h"
#include "render/Draw.h"

DeadlineGame::DeadlineGame() : PatternMode(ModeImages::WithoutOrange, "deadlineScore", patternTable()) {}

std::vector<PatternSlot> DeadlineGame::patternTable() {
    const PatternSlot corners{PatternShape::CornerRounds, 1000, 2000};
    const PatternSlot box{PatternShape::Box, 3000, 3000};
    const PatternSlot ring{PatternShape::Ring, 1000, 4000};
    const PatternSlot stream{PatternShape::Stream, 1000, 2000};
    const PatternSlot edge{PatternShape::EdgeLine, 1000, 1000};
    return {corners, corners, box, box, ring, ring, stream, stream, stream, stream, stream, edge};
}

bool DeadlineGame::playerDied(ObjectList& objects) {
    if (secondsLeft < 1)
        return true;
    // A death costs time only through the cleared arena; the countdown runs on.
    restartAfterDeath(objects);
    return false;
}

bool DeadlineGame::drawHud(Draw* draw) {
    drawScoreLabel(*draw);
    setHudValueFont();
    drawScoreValue(*draw, points);
    kit().drawText(draw->width / 2, 40, hudGreen, std::to_string(secondsLeft));
    setHudLabelFont();
    return true;
}

void DeadlineGame::tick(std::shared_ptr<Player> player) {
    // The kill comes first, so the frame after the counter reached 0 ends the game.
    if (secondsLeft == 0)
        player->setAlive(false);
    int clock = static_cast<int>(kit().clock());
    // The test reads the clock saved by the previous frame, so a second ends one frame after the
    // clock passed it; with both at 0 the first second drops on the second frame of play.
    if (lastClock >= lastTick + 1000) {
        secondsLeft -= 1;
        lastTick = clock;
    } else {
        lastClock = clock;
    }
}
