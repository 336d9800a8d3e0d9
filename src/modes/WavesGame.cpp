/*
 * Spawns walls and escorts on a schedule that tightens with time. Each update refreshes now and
 * elapsed, and once nextSpawnTime has passed it spawns a wall, books the next one and adds the
 * escorts. Two time bases are in use: elapsed counts from startTime and picks the interval and
 * escort count, while nextSpawnTime is compared with the clock itself.
 */
#include "modes/WavesGame.h"

#include "audio/SoundIndexes.h"
#include "numeric/Random.h"
#include "objects/Enemy.h"
#include "objects/Player.h"
#include "platform/kit/Kit.h"
#include "render/Draw.h"

WavesGame::WavesGame()
    : ScoredMode(ModeImages::WithOrange, "wavesScore"), startTime(static_cast<int>(kit().clock())) {}

int WavesGame::waveInterval(int elapsed) {
    // The limits are inclusive and tested in rising order: 15000 still gives 3000, and 15001 gives
    // 2000.
    if (elapsed <= 15000)
        return 3000;
    if (elapsed <= 30000)
        return 2000;
    if (elapsed <= 60000)
        return 1000;
    if (elapsed <= 120000)
        return 500;
    return 100;
}

int WavesGame::escortCount(int elapsed) {
    if (elapsed <= 30000)
        return 0;
    if (elapsed <= 60000)
        return 1;
    if (elapsed <= 70000)
        return 2;
    if (elapsed <= 80000)
        return 3;
    if (elapsed <= 100000)
        return 4;
    return 5;
}

void WavesGame::spawnWall(SpawnTarget& target, const SpawnArea& area) {
    int side = Random::rand() % 4;
    // Columns span the height in 14 steps, rows the width in 18, divided in floating point.
    bool column = side < 2;
    int count = column ? 14 : 18;
    for (int i = 0; i < count; ++i) {
        float x, y;
        if (column) {
            x = side == 0 ? area.left : area.right;
            // The product becomes a float before the division: at height 600, i = 1 gives about
            // 42.86, where integer division would give 42.
            y = area.top + static_cast<float>(i * area.height) / 14;
        } else {
            x = area.left + static_cast<float>(i * area.width) / 18;
            y = side == 2 ? area.top : area.bottom;
        }
        crossAwayFromSide(*spawnEnemy(target, EnemyKind::Orange, x, y, false), side);
    }
    if (target.playSound)
        target.playSound(kOrangeSpawnSound);
}

void WavesGame::spawnEscorts(SpawnTarget& target, const SpawnArea& area, int count) {
    for (int i = 0; i < count; ++i) {
        float x = area.randomX();
        float y = area.randomY();
        EnemyKind kind = coinToss();
        spawnEnemy(target, kind, x, y, true);
    }
}

void WavesGame::update(ObjectList& objects, std::shared_ptr<Draw>& draw, std::shared_ptr<Player>&,
                       std::shared_ptr<SoundManager>& soundManager) {
    now = static_cast<int>(kit().clock());
    elapsed = now - startTime;
    int interval = waveInterval(elapsed);
    if (nextSpawnTime >= now)
        return;
    SpawnTarget target{objects, *this, soundsOf(soundManager)};
    SpawnArea area = SpawnArea::of(*draw);
    spawnWall(target, area);
    // Counted from this frame rather than from the time that was due, so a long stall brings one
    // wall, not a burst of overdue ones.
    nextSpawnTime = now + interval;
    spawnEscorts(target, area, escortCount(elapsed));
}

bool WavesGame::playerDied(ObjectList&) {
    return true;
}

bool WavesGame::drawHud(Draw* draw) {
    drawScoreLabel(*draw);
    // The value font is set just for the number, and the label font is selected again at the end,
    // so it is current for whatever draws text next.
    setHudValueFont();
    drawScoreValue(*draw, points);
    setHudLabelFont();
    return true;
}

// Does nothing, as this mode does its timing in update from the clock.
void WavesGame::tick(std::shared_ptr<Player>) {}
