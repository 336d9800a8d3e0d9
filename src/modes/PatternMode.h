// PatternMode: a ScoredMode whose enemies come from a PatternSpawner walking the mode's pattern
// table (Evolved and Deadline), and whose death, when the game goes on, clears the arena and
// holds the spawner back for a moment. Owned like every mode, by a shared pointer to the concrete
// type.
#pragma once

#include "modes/PatternSpawner.h"
#include "modes/ScoredMode.h"

#include <vector>

class PatternMode : public ScoredMode {
  public:
    void update(ObjectList& objects, std::shared_ptr<Draw>& draw, std::shared_ptr<Player>& player,
                std::shared_ptr<SoundManager>& soundManager) override;

    PatternSpawner spawner; // pattern, patternTime, now, patternCount, nextSpawnTime, newPattern

  protected:
    PatternMode(ModeImages images, std::string scoreFile, std::vector<PatternSlot> table);
    ~PatternMode() = default;

    // A death the game survives: every enemy leaves at once, and a new pattern starts once the
    // spawner's two-second pause has passed. patternCount stays, so the next pattern picks up the
    // count the cut-short one had reached.
    void restartAfterDeath(ObjectList& objects);
};
