// EnemyOrange: the 32 x 32 orange shuttle that bounces off the arena's edges (type 6).
#pragma once

#include "objects/Enemy.h"

class EnemyOrange : public Enemy {
  public:
    EnemyOrange(float x, float y, int imageIndex, int deathImageIndex);
    void updateAI(const std::shared_ptr<GameObject>& target, const float& dt,
                  std::shared_ptr<Draw> arena) override;

  private:
    // One axis of the shuttle between low and high (arena edges, pixels).
    void stepAxis(float& pos, float& prevPos, float& dir, int size, float low, float high, const float& dt);
};
