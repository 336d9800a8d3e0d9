// EvolvedGame: mode 0. Three extra lives and the full pattern table, orange lines included; a
// death with a life left clears the enemies and pauses the spawner for two seconds. Owned by
// World through a shared pointer to EvolvedGame.
#pragma once

#include "modes/ScoredMode.h"
#include "modes/PatternSpawner.h"

#include <string>

class EvolvedGame : public ScoredMode {
  public:
    EvolvedGame();

    void update(ObjectList& objects, std::shared_ptr<Draw>& draw, std::shared_ptr<Player>& player,
                std::shared_ptr<SoundManager>& soundManager) override;
    bool playerDied(ObjectList& objects) override;
    bool drawHud(Draw* draw) override;
    void tick(std::shared_ptr<Player> player) override;

    // Pattern number -> shape and fixed pause (ms).
    static std::vector<PatternSlot> patternTable();

    PatternSpawner spawner; // pattern, patternTime, now, patternCount, nextSpawnTime, newPattern
    int lives = 3;          // extra lives left
};
