// WavesGame: mode 2. Walls of orange enemies from a random side at a rising rate, with blue and
// purple escorts after 30 s; the first death ends the game. Has its own spawner; the clock it
// runs on starts when the mode is made. Owned by World through a shared pointer to WavesGame.
#pragma once

#include "modes/ScoredMode.h"
#include "modes/SpawnArea.h"
#include "modes/Spawning.h"

#include <string>

class WavesGame : public ScoredMode {
  public:
    WavesGame(); // stamps startTime with the kit's clock

    void update(ObjectList& objects, std::shared_ptr<Draw>& draw, std::shared_ptr<Player>& player,
                std::shared_ptr<SoundManager>& soundManager) override;
    bool playerDied(ObjectList& objects) override;
    bool drawHud(Draw* draw) override;
    void tick(std::shared_ptr<Player> player) override;

    // The pause between walls (ms) and the escorts per wall, by ms since the mode began.
    static int waveInterval(int elapsed);
    static int escortCount(int elapsed);
    // One wall of 14 (columns) or 18 (rows) orange enemies on a random side, one chirp for all.
    static void spawnWall(SpawnTarget& target, const SpawnArea& area);
    // count blue or purple enemies at random points, each with its chirp.
    static void spawnEscorts(SpawnTarget& target, const SpawnArea& area, int count);

    int now = 0;              // ms: clock read at the start of the latest update
    int nextSpawnTime = 3000; // ms, absolute: the next wall comes once the clock passes it
    int startTime;            // ms: clock when the mode was made
    int elapsed = 0;          // ms: now - startTime
};
