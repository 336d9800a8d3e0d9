// Player: the ship, a 32 x 32 GameObject of type 0 that nothing can kill for its first 3000 ms.
// World moves, turns and fires it; the object list and World's player share it.
#pragma once

#include "objects/GameObject.h"

class Player : public GameObject {
  public:
    Player(float x, float y);

    int getWidth() override;
    int getHeight() override;
    bool setAlive(bool alive) override; // ignored while protected
    void update(const float& dt) override;

    float protectionTimer = 3000.0f; // ms left; may end below 0
};
