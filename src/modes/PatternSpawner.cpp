/*
 * Plays one pattern at a time as a state machine stepped once per frame. update reads the clock,
 * waits for nextSpawnTime, draws a table slot when newPattern is set, and calls the method for the
 * slot's shape. A shape that returns false is entered again in a later frame, with its progress in
 * patternCount; one that returns true leads to finish, which clears the count and sets the pause.
 * The draws come from one shared random sequence, so changing their order or number changes every
 * pattern after them.
 */
#include "modes/PatternSpawner.h"
#include "numeric/Trig.h"

#include "audio/SoundIndexes.h"
#include "numeric/Random.h"
#include "objects/Enemy.h"
#include "objects/GameObject.h"
#include "platform/kit/Kit.h"
#include "render/Draw.h"

#include <cmath>
#include <utility>

namespace {

constexpr int kCornerRounds = 5;      // rounds before the finale
constexpr int kCornerRoundGap = 1000; // ms between rounds
constexpr int kStreamLength = 20;     // enemies in a stream
constexpr int kStreamGap = 100;       // ms between them
constexpr int kLineLength = 10;       // enemies in an edge or orange line

struct Step {
    float x, y;
};

// The line steps leave 20 pixels free at either end of each side.
Step lineSteps(const SpawnArea& area) {
    // With an 800-pixel width and the camera at 0, left is 10 and right is 760, so the x step is
    // (740 - 30) / 10 = 71.
    return {((area.right - 20) - (area.left + 20)) / 10, ((area.bottom - 20) - (area.top + 20)) / 10};
}

// Enemy i of a line on side 0 (left column), 1 (right column), 2 (top row) or 3 (bottom row).
Step linePosition(const SpawnArea& area, Step step, int side, int i) {
    switch (side) {
    case 0:
        return {area.left, area.top + i * step.y};
    case 1:
        return {area.right, area.top + i * step.y};
    case 2:
        return {area.left + i * step.x, area.top};
    default:
        return {area.left + i * step.x, area.bottom};
    }
}

} // namespace

PatternSpawner::PatternSpawner(std::vector<PatternSlot> table) : table(std::move(table)) {}

void PatternSpawner::update(SpawnTarget& target, const Draw& draw, const GameObject& player) {
    now = static_cast<int>(kit().clock());
    // The clock must be strictly past nextSpawnTime: with the initial 3000, the first spawn comes
    // at 3001 at the earliest.
    if (nextSpawnTime >= now)
        return;
    if (newPattern) {
        // The table needs at least one slot, because a remainder by zero is undefined.
        pattern = Random::rand() % static_cast<int>(table.size());
        newPattern = false;
        // Setting patternTime to now lets a corner pattern spawn its first round in this same
        // frame.
        patternTime = now;
    }
    SpawnArea area = SpawnArea::of(draw);
    const PatternSlot& slot = table[pattern];
    bool finished = false;
    switch (slot.shape) {
    case PatternShape::CornerRounds:
        finished = cornerRounds(target, area);
        break;
    case PatternShape::Box:
        finished = box(target, area, player.x, player.y);
        break;
    case PatternShape::Ring:
        finished = ring(target, area, player.x, player.y);
        break;
    case PatternShape::Stream:
        finished = stream(target, area);
        break;
    case PatternShape::EdgeLine:
        finished = edgeLine(target, area);
        break;
    case PatternShape::OrangeLine:
        finished = orangeLine(target, area);
        break;
    }
    if (finished)
        finish(slot);
}

bool PatternSpawner::cornerRounds(SpawnTarget& target, const SpawnArea& area) {
    // Between rounds nextSpawnTime is already past, so update comes here every frame and this test
    // does the waiting. If the pattern is drawn at 5000, rounds come at 5000, 6000 and so on to
    // 9000, and the finale at 10000, each a little later if frames fall late, since the gap counts
    // from the frame that spawned.
    if (patternTime > now)
        return false;
    // A count carried over from a stream cut short at, say, 7 enemies skips the rounds and goes
    // straight to the finale.
    if (patternCount < kCornerRounds) {
        spawnEnemy(target, EnemyKind::Purple, area.left, area.top, true);
        spawnEnemy(target, EnemyKind::Blue, area.right, area.top, true);
        spawnEnemy(target, EnemyKind::Purple, area.left, area.bottom, true);
        spawnEnemy(target, EnemyKind::Blue, area.right, area.bottom, true);
        patternTime = now + kCornerRoundGap;
        patternCount += 1;
        return false;
    }
    // The finale draws y before x, unlike every other random point.
    for (EnemyKind kind : {EnemyKind::Blue, EnemyKind::Purple, EnemyKind::Blue, EnemyKind::Purple}) {
        float y = area.randomY();
        float x = area.randomX();
        spawnEnemy(target, kind, x, y, true);
    }
    return true;
}

bool PatternSpawner::stream(SpawnTarget& target, const SpawnArea& area) {
    // A count carried over from a pattern cut short by a death shortens the stream.
    if (patternCount >= kStreamLength)
        return true;
    // Separate statements fix the draw order as x, y, kind; written as call arguments, C++ would
    // leave that order open.
    float x = area.randomX();
    float y = area.randomY();
    EnemyKind kind = coinToss();
    spawnEnemy(target, kind, x, y, true);
    patternCount += 1;
    // This makes update itself return early until the gap has passed. After the twentieth enemy
    // there is one more entry, which spawns nothing and ends the stream, so the slot's pause
    // counts from there.
    nextSpawnTime = now + kStreamGap;
    return false;
}

bool PatternSpawner::box(SpawnTarget& target, const SpawnArea& area, float px, float py) {
    // The box is 800 by 400 around the player, and each side that leaves the area is pulled in on
    // its own. With px = 200 and area.left = 10, left would be -200 and becomes 40, while right
    // stays 600 if it fits.
    float left = px - 400, right = px + 400, top = py - 200, bottom = py + 200;
    if (area.left > left)
        left = area.left + 30;
    if (right > area.right)
        right = area.right - 30;
    if (area.top > top)
        top = area.top + 30;
    if (bottom > area.bottom)
        bottom = area.bottom - 30;
    // At the full height of 400 the step is 80, so the side enemies of rows 2 to 4 stand 160, 240
    // and 320 below top.
    float rowStep = (bottom - top) / 5;
    EnemyKind kind = coinToss(); // one kind for the whole box
    for (int i = 1; i <= 5; ++i) {
        if (i == 1 || i == 5) {
            float y = i == 1 ? top : bottom;
            // The inner columns are measured from the sides, so they move with a side that was
            // pulled in, while the middle one stays at the player's x.
            for (float x : {left, left + 200, px, right, right - 200})
                spawnEnemy(target, kind, x, y, false);
        } else {
            // Rows 2 to 4 only: nothing sits at one fifth of the height.
            spawnEnemy(target, kind, left, top + i * rowStep, false);
            spawnEnemy(target, kind, right, top + i * rowStep, false);
        }
    }
    return true;
}

bool PatternSpawner::ring(SpawnTarget& target, const SpawnArea& area, float px, float py) {
    for (int i = 0; i < 16; ++i) {
        // Sixteen points 22.5 degrees apart on a circle of radius 300; i = 4 gives a quarter turn,
        // straight below the player as y grows downwards.
        double a = i * M_PI / 8;
        float x = static_cast<float>(px + 300 * trig::cos(a));
        float y = static_cast<float>(py + 300 * trig::sin(a));
        // In this order: a point pushed in from one side is then checked against the other.
        if (area.left > x)
            x = area.left + 10;
        if (area.top > y)
            y = area.top + 10;
        if (x > area.right)
            x = area.right - 40;
        if (y > area.bottom)
            y = area.bottom - 40;
        spawnEnemy(target, coinToss(), x, y, true);
    }
    return true;
}

bool PatternSpawner::edgeLine(SpawnTarget& target, const SpawnArea& area) {
    int side = Random::rand() % 4;
    Step step = lineSteps(area);
    for (int i = 0; i < kLineLength; ++i) {
        Step at = linePosition(area, step, side, i);
        spawnEnemy(target, coinToss(), at.x, at.y, true);
    }
    return true;
}

bool PatternSpawner::orangeLine(SpawnTarget& target, const SpawnArea& area) {
    int side = Random::rand() % 4;
    Step step = lineSteps(area);
    for (int i = 0; i < kLineLength; ++i) {
        Step at = linePosition(area, step, side, i);
        // The same side sets both place and direction. The dereference relies on spawnEnemy
        // building an enemy for each EnemyKind.
        crossAwayFromSide(*spawnEnemy(target, EnemyKind::Orange, at.x, at.y, false), side);
    }
    if (target.playSound)
        target.playSound(kOrangeSpawnSound); // one chirp for the whole line
    return true;
}

void PatternSpawner::finish(const PatternSlot& slot) {
    newPattern = true;
    patternCount = 0;
    int pause = slot.pauseBase;
    // The test avoids a remainder by zero, and a fixed pause uses up no random number. A base of
    // 2000 with a spread of 1000 gives 2000 to 2999 ms.
    if (slot.pauseSpread != 0)
        pause += Random::rand() % slot.pauseSpread;
    nextSpawnTime = now + pause;
}
