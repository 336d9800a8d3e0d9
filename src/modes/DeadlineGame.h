// DeadlineGame: mode 1. A 180-second countdown; deaths cost no life but clear the enemies, and the
// game ends on the frame after the counter reaches 0. Blue and purple patterns only. Owned by
// World through a shared pointer to DeadlineGame.
#pragma once

#include "modes/PatternMode.h"

#include <string>

class DeadlineGame : public PatternMode {
  public:
    DeadlineGame();

    bool playerDied(ObjectList& objects) override;
    bool drawHud(Draw* draw) override;
    void tick(std::shared_ptr<Player> player) override;

    // Pattern number -> shape and pause (ms, partly random).
    static std::vector<PatternSlot> patternTable();

    int secondsLeft = 180;
    int lastClock = 0; // ms: clock reading saved by the previous tick
    int lastTick = 0;  // ms: clock when the counter last went down
};
