#include "objects/EnemyOrange.h"
#include "numeric/Trig.h"

#include "render/Draw.h"

#include <cmath>

EnemyOrange::EnemyOrange(float x, float y, int imageIndex, int deathImageIndex)
    : Enemy(32, 32, x, y, kOrangeType, imageIndex, deathImageIndex) {}

// Shuttles along its direction and turns at the arena's edges; the target plays no part.
void EnemyOrange::updateAI(const std::shared_ptr<GameObject>&, const float& dt, std::shared_ptr<Draw> arena) {
    countDownSpawn(dt);
    angle = trig::atan2((y + dirY * 10) - y, (x + dirX * 10) - x);

    float left = arena->cameraX;
    float top = arena->cameraY;
    float right = left + float(arena->width);
    float bottom = top + float(arena->height);
    stepAxis(x, prevX, dirX, width, left, right, dt);
    stepAxis(y, prevY, dirY, height, top, bottom, dt);
}

// A step that would cross the edge is not taken: the shuttle stays put this frame and turns.
void EnemyOrange::stepAxis(float& pos, float& prevPos, float& dir, int size, float low, float high,
                           const float& dt) {
    float next = pos + speed * dt * dir;
    bool allowed = dir < 0.0f ? next > low : next + float(size) < high;
    if (allowed) {
        prevPos = pos;
        pos = next;
    } else {
        dir = dir * -1;
    }
}
