// GridPoint: one point of the background warp grid, in arena coordinates (screen pixels minus
// the camera offset). Plain data, owned by Draw's gridPoints.
#pragma once

struct GridPoint {
    float x, y;         // where it is now
    float restX, restY; // where it springs back to
};
