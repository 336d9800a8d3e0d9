// The one way enemies enter play: spawnEnemy looks the kind's images up in the running mode,
// builds the enemy, puts it at the front of the object list and, when asked, plays its spawn
// chirp. Every pattern of every mode creates its enemies through here.
#pragma once

#include "modes/GameState.h"

#include <functional>
#include <memory>

class Enemy;
class SoundManager;

enum class EnemyKind { Blue, Purple, Orange };

// Plays a SoundManager sound by index; tests swap in a recorder.
using SoundPlayer = std::function<void(int index)>;

// Where a spawner puts what it makes, for one frame.
struct SpawnTarget {
    ObjectList& objects; // World's list; new enemies go to the front
    GameState& game;     // the running mode, which resolves image names
    SoundPlayer playSound;
};

// Plays through the World's SoundManager; a missing one (a test without audio) plays nothing.
SoundPlayer soundsOf(const std::shared_ptr<SoundManager>& soundManager);

// rand() % 100: 0..50 blue, 51..99 purple.
EnemyKind coinToss();

std::shared_ptr<Enemy> spawnEnemy(SpawnTarget& target, EnemyKind kind, float x, float y, bool withSound);

// An orange line or wall stands on one side (0 left, 1 right, 2 top, 3 bottom) and each shuttle
// crosses the arena away from it, along one axis only.
void crossAwayFromSide(Enemy& orange, int side);
