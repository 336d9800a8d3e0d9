// SpawnArea: where enemies may appear, recomputed from Draw's camera and size at every spawn so it
// follows the arena as the camera slides. A plain record; random points draw from Random.
#pragma once

class Draw;

struct SpawnArea {
    static SpawnArea of(const Draw& draw);

    // One draw each: left + rand() % (width - 50), top + rand() % (height - 50). Patterns decide
    // the order of the two draws, which is why they are separate.
    float randomX() const;
    float randomY() const;

    float left = 0.0f;   // screen pixels: arena left + 10
    float top = 0.0f;    // arena top + 10
    float right = 0.0f;  // arena left + width - 40, room for a 32-pixel enemy
    float bottom = 0.0f; // arena top + height - 40
    int width = 0;       // Draw's width and height (pixels), whose spans the random points use
    int height = 0;
};
