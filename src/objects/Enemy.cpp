#include "objects/Enemy.h"
#include "numeric/Trig.h"

#include <cmath>

Enemy::Enemy(int width, int height, float x, float y, int type, int imageIndex, int deathImageIndex)
    : GameObject(width, height, x, y, 0.0f, 0.0f, 2.0f, 0.0f, type), enemyType(type) {
    this->imageIndex = imageIndex;
    this->deathImageIndex = deathImageIndex;
}

bool Enemy::isSpawning() {
    return spawnTimer > 0.0f;
}

void Enemy::countDownSpawn(const float& dt) {
    if (spawnTimer > 0.0f)
        spawnTimer = spawnTimer - dt * 10;
}

// Movement starts at once; the spawn-in only shields the enemy and the ship from each other.
void Enemy::updateAI(const std::shared_ptr<GameObject>& target, const float& dt, std::shared_ptr<Draw>) {
    countDownSpawn(dt);
    float heading = trig::atan2(target->y - y, target->x - x); // corner to corner
    switch (enemyType) {
    case kPurpleType:
    case kBlueType:
        chase(heading, dt);
        break;
    case kPurpleMiniType:
        spiral(heading, dt);
        break;
    default:
        break;
    }
}

void Enemy::chase(float heading, const float& dt) {
    angle = heading;
    prevX = x;
    x = x + trig::cos(heading) * speed * dt;
    prevY = y;
    y = y + trig::sin(heading) * speed * dt;
}

// The minis circle a fixed `speed` pixels per frame (not per 10 ms) while drifting toward the
// target at a quarter of the chase speed; angle is both orbit phase and drawn spin.
void Enemy::spiral(float heading, const float& dt) {
    angle = angle + dt / 10;
    prevX = x;
    x = x + trig::cos(angle) * speed + trig::cos(heading) * speed * 0.25f * dt;
    prevY = y;
    y = y + trig::sin(angle) * speed + trig::sin(heading) * speed * 0.25f * dt;
}
