/*
 * Counts down the ship's protection on each update, and refuses changes to its alive flag until
 * the time is up.
 */
#include "objects/Player.h"

Player::Player(float x, float y) : GameObject(32, 32, x, y, 0.0f, 0.0f, 0.0f, 0.0f, kPlayerType) {}

// The ship's box is fixed whatever setWidth/setHeight stored.
int Player::getWidth() {
    return 32;
}

int Player::getHeight() {
    return 32;
}

bool Player::setAlive(bool newAlive) {
    if (!(protectionTimer > 0.0f))
        alive = newAlive;
    return true;
}

void Player::update(const float& dt) {
    // With dt 1.6 one update takes off 16, so 3000 is used up after 188 updates.
    if (protectionTimer > 0.0f)
        protectionTimer = protectionTimer - dt * 10;
    GameObject::update(dt);
}
