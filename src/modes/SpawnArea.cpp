/*
 * Turns Draw's camera and size into inset spawn bounds and picks random points within them.
 */
#include "modes/SpawnArea.h"

#include "numeric/Random.h"
#include "render/Draw.h"

SpawnArea SpawnArea::of(const Draw& draw) {
    SpawnArea area;
    area.left = draw.cameraX + 10;
    area.top = draw.cameraY + 10;
    area.right = draw.width + draw.cameraX - 40;
    area.bottom = draw.height + draw.cameraY - 40;
    area.width = draw.width;
    area.height = draw.height;
    return area;
}

float SpawnArea::randomX() const {
    // With left 10 and width 800 the offset is 0 to 749, so x stops at 759, just short of right. A
    // width of 50 would make the divisor zero.
    return left + Random::rand() % (width - 50);
}

float SpawnArea::randomY() const {
    return top + Random::rand() % (height - 50);
}
