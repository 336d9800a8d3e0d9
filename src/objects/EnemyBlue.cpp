/*
 * Passing kBlueType makes the base chase its target and join kEnemyTeam.
 */
#include "objects/EnemyBlue.h"

EnemyBlue::EnemyBlue(float x, float y, int imageIndex, int deathImageIndex)
    : Enemy(32, 32, x, y, kBlueType, imageIndex, deathImageIndex) {}
