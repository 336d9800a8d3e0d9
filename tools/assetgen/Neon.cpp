/*
 * Turns a path callback into a lit image by replaying the same path for each layer and stacking
 * the results: blurred halo, fill, stroke, core. The builders below return closures holding their
 * own copy of the points or parts, so a path can outlive its arguments and be drawn repeatedly.
 */
#include "Neon.h"

Image neon(int w, int h, const PathFn& path, const NeonStyle& s) {
    auto stroke = [&](double width, Rgb c) {
        return paint(w, h, [&](cairo_t* cr) {
            path(cr);
            cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
            cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
            cairo_set_line_width(cr, width);
            cairo_set_source_rgb(cr, c.r, c.g, c.b);
            cairo_stroke(cr);
        });
    };
    Image out(w, h);
    if (s.glowGain > 0) {
        // Stroked at twice the tube's width so the light spreads past the stroke that later covers
        // its middle.
        Image halo = blur(stroke(s.width * 2.0, s.colour), s.glowSigma);
        addLight(out, halo, s.glowGain);
    }
    if (s.fillAlpha > 0) {
        Image body = paint(w, h, [&](cairo_t* cr) {
            path(cr);
            cairo_set_source_rgba(cr, s.fill.r, s.fill.g, s.fill.b, s.fillAlpha);
            cairo_fill(cr);
        });
        over(out, body);
    }
    over(out, stroke(s.width, s.colour));
    if (s.coreWidth > 0)
        over(out, stroke(s.width * s.coreWidth, mix(s.colour, {1, 1, 1}, s.coreWhite)));
    return out;
}

PathFn polygon(std::vector<std::pair<double, double>> points) {
    return [points](cairo_t* cr) {
        // Drops the current point, so the first cairo_line_to acts as a move; otherwise shapes
        // joined by together() would be linked by a stray line.
        cairo_new_sub_path(cr);
        for (auto [x, y] : points)
            cairo_line_to(cr, x, y);
        cairo_close_path(cr);
    };
}

PathFn polyline(std::vector<std::pair<double, double>> points) {
    return [points](cairo_t* cr) {
        cairo_new_sub_path(cr);
        for (auto [x, y] : points)
            cairo_line_to(cr, x, y);
    };
}

PathFn together(std::vector<PathFn> parts) {
    return [parts](cairo_t* cr) {
        for (const PathFn& p : parts)
            p(cr);
    };
}

PathFn chamferRect(double x, double y, double w, double h, double c) {
    // Keep c within half the shorter side, or edges cross.
    return polygon({{x + c, y},
                    {x + w - c, y},
                    {x + w, y + c},
                    {x + w, y + h - c},
                    {x + w - c, y + h},
                    {x + c, y + h},
                    {x, y + h - c},
                    {x, y + c}});
}
