#include "objects/Bullet.h"

Bullet::Bullet(float x, float y, float dirX, float dirY, float speed, float angle)
    : GameObject(16, 16, x, y, dirX, dirY, speed, angle, kBulletType) {}

// A bolt never animates; it only flies.
void Bullet::update(const float& dt) {
    moveStraight(dt);
}
