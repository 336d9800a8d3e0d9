// EnemyBlue: the 32 x 32 blue chaser (type 5).
#pragma once

#include "objects/Enemy.h"

class EnemyBlue : public Enemy {
  public:
    EnemyBlue(float x, float y, int imageIndex, int deathImageIndex);
};
