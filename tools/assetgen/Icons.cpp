// The icon: a dark rounded tile with a faint grid, and the ship's hull and cockpit in neon,
// turned to fly up and to the right. Each size is drawn at that size rather than scaled down,
// so small icons keep lines at least a pixel wide; the grid leaves the smallest sizes, where it
// would only be noise.
#include "Icons.h"

#include "Art.h"
#include "Neon.h"

#include <algorithm>
#include <cmath>

namespace {

const int kSizes[] = {16, 24, 32, 48, 64, 128, 256};

// The tile: rounded square, a deep blue gradient from top left to bottom right.
Image tile(int size) {
    const double r = size * 0.18, m = size * 0.03; // corner radius, margin
    return paint(size, size, [&](cairo_t* cr) {
        const double x0 = m, y0 = m, x1 = size - m, y1 = size - m;
        cairo_new_sub_path(cr);
        cairo_arc(cr, x1 - r, y0 + r, r, -M_PI / 2, 0);
        cairo_arc(cr, x1 - r, y1 - r, r, 0, M_PI / 2);
        cairo_arc(cr, x0 + r, y1 - r, r, M_PI / 2, M_PI);
        cairo_arc(cr, x0 + r, y0 + r, r, M_PI, 3 * M_PI / 2);
        cairo_close_path(cr);
        cairo_pattern_t* g = cairo_pattern_create_linear(x0, y0, x1, y1);
        cairo_pattern_add_color_stop_rgba(g, 0.0, 0.06, 0.08, 0.22, 1.0);
        cairo_pattern_add_color_stop_rgba(g, 1.0, 0.01, 0.02, 0.07, 1.0);
        cairo_set_source(cr, g);
        cairo_fill_preserve(cr);
        cairo_pattern_destroy(g);
        if (size >= 32) {
            // The arena's grid, faint, inside the tile.
            cairo_save(cr);
            cairo_clip(cr);
            const int cells = 6;
            for (int i = 1; i < cells; ++i) {
                const double at = std::round(m + (size - 2 * m) * i / cells) + 0.5;
                cairo_move_to(cr, at, 0);
                cairo_line_to(cr, at, size);
                cairo_move_to(cr, 0, at);
                cairo_line_to(cr, size, at);
            }
            cairo_set_line_width(cr, std::max(1.0, size / 128.0));
            cairo_set_source_rgba(cr, palette::blue.r, palette::blue.g, palette::blue.b, 0.22);
            cairo_stroke(cr);
            cairo_restore(cr);
        } else {
            cairo_new_path(cr);
        }
    });
}

// A sprite path from its 32 x 32 box, centred on the icon, grown to span share of it and turned
// 45 degrees up from facing right.
PathFn placed(const PathFn& path, int size, double share) {
    return [path, size, share](cairo_t* cr) {
        cairo_save(cr);
        cairo_translate(cr, size / 2.0, size / 2.0);
        cairo_rotate(cr, -M_PI / 4);
        cairo_scale(cr, size * share / 26.0, size * share / 26.0); // the hull spans about 26 units
        cairo_translate(cr, -14.0, -16.0); // the middle of the turned hull, not of its box
        path(cr);
        cairo_restore(cr); // the path stays, in pixels, so strokes keep their own widths
    };
}

Image icon(int size) {
    Image img = tile(size);
    const float k = float(size) / 32.0f; // widths grow with the icon, but never below a pixel
    NeonStyle hull{palette::ship,
                   std::max(1.2f, 1.4f * k),
                   std::max(0.8f, 1.3f * k),
                   1.0f,
                   0.65f,
                   0.45f,
                   {0.05f, 0.25f, 0.35f},
                   0.55f};
    over(img, neon(size, size, placed(shipPath(), size, 0.66), hull));
    if (size >= 24) {
        NeonStyle cockpit{
            {0.85f, 1.0f, 1.0f}, std::max(1.0f, 1.0f * k), std::max(0.6f, 0.8f * k), 0.6f, 0.8f, 0.5f};
        over(img, neon(size, size, placed(shipDetail(), size, 0.66), cockpit));
    }
    return img;
}

} // namespace

std::vector<IconFile> makeIcons() {
    std::vector<IconFile> icons;
    for (int size : kSizes) {
        const std::string dims = std::to_string(size) + "x" + std::to_string(size);
        icons.push_back({"icons/hicolor/" + dims + "/apps/kavoryn.png", icon(size)});
    }
    return icons;
}
