// DeadlineGame: mode 1. A 180-second countdown; deaths cost no life but clear the enemies, and the
// game ends on the frame after the counter reaches 0. Blue and purple patterns only. Owned by
// World through a shared pointer to DeadlineGame.
#pragma once

#include "modes/GameState.h"
#include "modes/ModeMechanics.h"
#include "modes/PatternSpawner.h"

#include <string>

class DeadlineGame : public GameState {
  public:
    DeadlineGame();

    bool loadAssets() override;
    void update(ObjectList& objects, std::shared_ptr<Draw>& draw, std::shared_ptr<Player>& player,
                std::shared_ptr<SoundManager>& soundManager) override;
    std::shared_ptr<Asset> getAsset(int index) override;
    int findAsset(std::string name) override;
    int getScore() override;
    std::string getScoreFile() override;
    bool playerDied(ObjectList& objects) override;
    void resetScore() override;
    bool addScore(int type) override;
    bool drawHud(Draw* draw) override;
    void tick(std::shared_ptr<Player> player) override;

    // Pattern number -> shape and pause (ms, partly random).
    static std::vector<PatternSlot> patternTable();

    AssetList assets;
    PatternSpawner spawner; // pattern, patternTime, now, patternCount, nextSpawnTime, newPattern
    int secondsLeft = 180;
    int lastClock = 0; // ms: clock reading saved by the previous tick
    int lastTick = 0;  // ms: clock when the counter last went down
    std::string scoreFile = "deadlineScore";
    int points = 0;
};
