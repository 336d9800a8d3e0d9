// EnemyPurple: the 32 x 32 purple chaser that splits into three minis when culled (type 2).
#pragma once

#include "objects/Enemy.h"

class EnemyPurple : public Enemy {
  public:
    EnemyPurple(float x, float y, int imageIndex, int deathImageIndex);
};
