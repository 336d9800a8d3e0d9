/*
 * Builds enemies and puts them into play for the spawners. spawnEnemy returns the enemy it has
 * just listed, so the caller can still steer it, as the orange lines and walls do through
 * crossAwayFromSide. soundsOf wraps the sound manager in the callback a SpawnTarget carries, and
 * coinToss chooses between the two kinds that are not orange.
 */
#include "modes/Spawning.h"

#include "audio/SoundIndexes.h"
#include "audio/SoundManager.h"
#include "numeric/Random.h"
#include "objects/EnemyBlue.h"
#include "objects/EnemyOrange.h"
#include "objects/EnemyPurple.h"

SoundPlayer soundsOf(const std::shared_ptr<SoundManager>& soundManager) {
    // Holds its own reference, so the player stays valid for as long as the caller keeps it.
    return [soundManager](int index) {
        if (soundManager)
            soundManager->play(index);
    };
}

EnemyKind coinToss() {
    // Counting both ends, 0 to 50 is 51 remainders, so Blue comes up slightly more often than
    // Purple.
    return Random::rand() % 100 <= 50 ? EnemyKind::Blue : EnemyKind::Purple;
}

std::shared_ptr<Enemy> spawnEnemy(SpawnTarget& target, EnemyKind kind, float x, float y, bool withSound) {
    std::shared_ptr<Enemy> enemy;
    int sound = 0;
    switch (kind) {
    case EnemyKind::Blue: {
        int death = target.game.findAsset("particle_blue");
        enemy = std::make_shared<EnemyBlue>(x, y, target.game.findAsset("enemy_blue"), death);
        sound = kBlueSpawnSound;
        break;
    }
    case EnemyKind::Purple: {
        int death = target.game.findAsset("particle_purple");
        enemy = std::make_shared<EnemyPurple>(x, y, target.game.findAsset("enemy_purple"), death);
        sound = kPurpleSpawnSound;
        break;
    }
    case EnemyKind::Orange: {
        int death = target.game.findAsset("particle_orange");
        enemy = std::make_shared<EnemyOrange>(x, y, target.game.findAsset("enemy_orange"), death);
        sound = kOrangeSpawnSound;
        break;
    }
    }
    target.objects.push_front(enemy);
    // Calling an empty std::function throws, hence the second test.
    if (withSound && target.playSound)
        target.playSound(sound);
    return enemy;
}

void crossAwayFromSide(Enemy& orange, int side) {
    // Only one component is written; the other keeps the value the enemy was built with. As y
    // grows downwards, the top row gets +1.
    switch (side) {
    case 0:
        orange.dirX = 1;
        break;
    case 1:
        orange.dirX = -1;
        break;
    case 2:
        orange.dirY = 1;
        break;
    default:
        orange.dirY = -1;
        break;
    }
}
