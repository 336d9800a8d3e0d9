/*
 * Passing kPurpleType selects chase in updateAI and splitPurple in cullObject.
 */
#include "objects/EnemyPurple.h"

EnemyPurple::EnemyPurple(float x, float y, int imageIndex, int deathImageIndex)
    : Enemy(32, 32, x, y, kPurpleType, imageIndex, deathImageIndex) {}
