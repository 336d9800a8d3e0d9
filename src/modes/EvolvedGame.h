// EvolvedGame: mode 0. Three extra lives and the full pattern table, orange lines included; a
// death with a life left clears the enemies and pauses the spawner for two seconds. Owned by
// World through a shared pointer to EvolvedGame.
#pragma once

#include "modes/PatternMode.h"

#include <string>

class EvolvedGame : public PatternMode {
  public:
    EvolvedGame();

    bool playerDied(ObjectList& objects) override;
    bool drawHud(Draw* draw) override;
    void tick(std::shared_ptr<Player> player) override;

    // Pattern number -> shape and fixed pause (ms).
    static std::vector<PatternSlot> patternTable();

    int lives = 3; // extra lives left
};
