/*
 * Each frame, update hands the object list, this mode and a sound callback to the spawner, which
 * holds all the pattern state; restartAfterDeath edits that state directly.
 */
#include "modes/PatternMode.h"

#include "objects/Player.h"
#include "platform/kit/Kit.h"
#include "render/Draw.h"

#include <utility>

namespace {
constexpr int kDeathPause = 2000; // ms with nothing spawning after a death
}

PatternMode::PatternMode(ModeImages images, std::string scoreFile, std::vector<PatternSlot> table)
    : ScoredMode(images, std::move(scoreFile)), spawner(std::move(table)) {}

void PatternMode::update(ObjectList& objects, std::shared_ptr<Draw>& draw, std::shared_ptr<Player>& player,
                         std::shared_ptr<SoundManager>& soundManager) {
    SpawnTarget target{objects, *this, soundsOf(soundManager)};
    spawner.update(target, *draw, *player);
}

void PatternMode::restartAfterDeath(ObjectList& objects) {
    clearEnemies(objects);
    spawner.newPattern = true;
    // With the clock at 10000 this gives 12000, and since the spawner waits while nextSpawnTime >=
    // now, it next acts at 12001 or later.
    spawner.nextSpawnTime = static_cast<int>(kit().clock()) + kDeathPause;
}
