// Bullet: the ship's 16 x 16 bolt of type 1, flying straight at a constant speed.
#pragma once

#include "objects/GameObject.h"

class Bullet : public GameObject {
  public:
    Bullet(float x, float y, float dirX, float dirY, float speed, float angle);
    void update(const float& dt) override;
};
