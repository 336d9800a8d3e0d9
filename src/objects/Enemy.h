// Enemy: the enemy family's base and, as type 3, the purple mini. Chases (types 2 and 5) or
// spirals (type 3) toward its target from the first frame; for its first 500 ms it is spawning
// in, which only keeps it and the ship from harming each other.
#pragma once

#include "objects/GameObject.h"

class Enemy : public GameObject {
  public:
    Enemy(int width, int height, float x, float y, int type, int imageIndex, int deathImageIndex);

    bool isSpawning() override;
    void updateAI(const std::shared_ptr<GameObject>& target, const float& dt,
                  std::shared_ptr<Draw> arena) override;

    int enemyType;             // copy of type; selects the movement rule
    float spawnTimer = 500.0f; // ms of spawn-in left; may end below 0

  protected:
    void countDownSpawn(const float& dt); // spawnTimer -= dt * 10 while above 0

  private:
    void chase(float heading, const float& dt);  // types 2 and 5
    void spiral(float heading, const float& dt); // type 3
};
