// Neon: the house look. A shape is a cairo path; neon() lights it as a tube: a soft coloured halo,
// the coloured stroke, and a whiter core, over an optional dim fill.
#pragma once

#include "Image.h"

#include <utility>
#include <vector>

using PathFn = std::function<void(cairo_t*)>;

struct NeonStyle {
    Rgb colour;             // the tube's colour
    float width = 1.5f;     // stroke width, pixels
    float glowSigma = 1.5f; // halo blur, pixels
    float glowGain = 1.0f;  // halo strength
    float coreWhite = 0.6f; // how far the core goes toward white
    float coreWidth = 0.5f; // core width as a share of width
    Rgb fill{0, 0, 0};      // colour inside the path
    float fillAlpha = 0.0f; // 0: hollow
};

Image neon(int w, int h, const PathFn& path, const NeonStyle& style);

// A closed polygon through the points.
PathFn polygon(std::vector<std::pair<double, double>> points);
// An open polyline through the points.
PathFn polyline(std::vector<std::pair<double, double>> points);
// Several paths as one.
PathFn together(std::vector<PathFn> parts);
// A rectangle with its corners cut off by chamfer pixels.
PathFn chamferRect(double x, double y, double w, double h, double chamfer);
