// The how-to-play picture: the keyboard and mouse on the left, a controller on the right, each
// control labelled with what it does. Drawn over the mode selection background at (120, 130).
#include "Art.h"

#include <cmath>

namespace {

// All coordinates below are pixels on this one canvas. A divider at x 520.5 keeps the keyboard and
// mouse to its left and the controller to its right.
constexpr int W = 1040, H = 500;
const Rgb labelColour = palette::menuLime;

// The chosen font stays on the context and governs measuring as well as drawing, so it has to be
// set before text() asks for extents.
void setFont(cairo_t* cr, double size) {
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, size);
}

// Text centred on cx with its cap height sitting on baseline y.
void text(cairo_t* cr, const char* s, double cx, double y, double size, Rgb c) {
    setFont(cr, size);
    cairo_text_extents_t e;
    cairo_text_extents(cr, s, &e);
    // Subtracting the bearing as well as half the width centres the visible ink, not the pen
    // position. With cx 145, width 61 and bearing 2, the pen starts at 112.5, rounded to 113.
    // Whole pixels keep the letters' stems from shifting between labels.
    cairo_move_to(cr, std::round(cx - e.width / 2 - e.x_bearing), y);
    cairo_set_source_rgb(cr, c.r, c.g, c.b);
    cairo_show_text(cr, s);
}

// Leaves a path for the caller to fill or stroke. Cairo joins each arc to the one before with a
// straight line, which makes the sides. The new sub-path stops a stray line from an earlier
// current point. The radius should not exceed half the shorter side; at exactly half, as for the
// mouse wheel, the ends become semicircles.
void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 1.5 * M_PI);
    cairo_close_path(cr);
}

// Draws from back to front: gradient body, outline, top face, label. The body path is preserved
// through the fill so that the outline follows the same edge.
void keyCap(cairo_t* cr, double x, double y, double w, double h, const char* label, double size) {
    roundedRect(cr, x + 0.5, y + 0.5, w, h, 8);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, y, 0, y + h);
    cairo_pattern_add_color_stop_rgb(g, 0, 0.13, 0.16, 0.24);
    cairo_pattern_add_color_stop_rgb(g, 1, 0.05, 0.06, 0.11);
    cairo_set_source(cr, g);
    cairo_fill_preserve(cr);
    // The context holds its own reference to the pattern, so this releases only ours.
    cairo_pattern_destroy(g);
    cairo_set_line_width(cr, 2);
    cairo_set_source_rgb(cr, 0.55, 0.85, 1.0);
    cairo_stroke(cr);
    // The cap's top face.
    roundedRect(cr, x + 6.5, y + 4.5, w - 12, h - 14, 6);
    cairo_set_line_width(cr, 1);
    cairo_set_source_rgba(cr, 0.55, 0.85, 1.0, 0.35);
    cairo_stroke(cr);
    // The baseline sits about half a capital's height below the middle of the key. For the W key
    // that is 104 + 29 + 26 * 0.32, or about 141.
    text(cr, label, x + w / 2, y + h / 2 + size * 0.32, size, {1, 1, 1});
}

// The first point is the control and gets the dot; the second is the label's end. The stroke
// clears the path, so the dot starts a new one and reuses the line's colour.
void leader(cairo_t* cr, double x0, double y0, double x1, double y1) {
    cairo_move_to(cr, x0, y0);
    cairo_line_to(cr, x1, y1);
    cairo_set_line_width(cr, 1.5);
    cairo_set_source_rgba(cr, labelColour.r, labelColour.g, labelColour.b, 0.8);
    cairo_stroke(cr);
    cairo_arc(cr, x0, y0, 3, 0, 2 * M_PI);
    cairo_fill(cr);
}

void keyboardAndMouse(cairo_t* cr) {
    text(cr, "KEYBOARD + MOUSE", 263, 62, 24, {0.85f, 0.95f, 1.0f});
    keyCap(cr, 116, 104, 58, 58, "W", 26);
    keyCap(cr, 52, 168, 58, 58, "A", 26);
    keyCap(cr, 116, 168, 58, 58, "S", 26);
    keyCap(cr, 180, 168, 58, 58, "D", 26);
    text(cr, "MOVE", 145, 262, 22, labelColour);

    // The mouse, its left button lit.
    const double mx = 400, my = 206, rx = 50, ry = 80;
    // Scales a unit circle into an ellipse, then restores before anything is stroked, so the
    // outline keeps an even width. The path survives the restore. Fill, clip and stroke each
    // consume it, so it is rebuilt for each of them.
    auto body = [&] {
        cairo_save(cr);
        cairo_translate(cr, mx, my);
        cairo_scale(cr, rx, ry);
        cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
        cairo_restore(cr);
    };
    body();
    cairo_set_source_rgb(cr, 0.07, 0.08, 0.13);
    cairo_fill(cr);
    // The clip cuts a plain rectangle, x 350 to 400 and y 126 to 196, to the mouse's curved edge.
    // A clip can only shrink, so the save and restore are what remove it before the outline is
    // drawn.
    cairo_save(cr);
    body();
    cairo_clip(cr);
    cairo_rectangle(cr, mx - rx, my - ry, rx, 70);
    cairo_set_source_rgb(cr, 0.75, 1.0, 0.3);
    cairo_fill(cr);
    cairo_restore(cr);
    body();
    cairo_set_line_width(cr, 2);
    cairo_set_source_rgb(cr, 0.55, 0.85, 1.0);
    cairo_stroke(cr);
    // The seams between the buttons and above the palm. At y 196 the ellipse is still about 49.6
    // wide on each side of its centre, so a line of 50 each way meets the outline.
    cairo_move_to(cr, mx, my - ry);
    cairo_line_to(cr, mx, my - ry + 70);
    cairo_move_to(cr, mx - rx, my - ry + 70);
    cairo_line_to(cr, mx + rx, my - ry + 70);
    cairo_stroke(cr);
    // Drawn after the seam so that the wheel covers it.
    roundedRect(cr, mx - 5, my - ry + 16, 10, 26, 5);
    cairo_set_source_rgb(cr, 0.3, 0.4, 0.55);
    cairo_fill(cr);
    leader(cr, mx - 24, my - ry + 36, 318, 118);
    text(cr, "FIRE", 286, 116, 22, labelColour);
    // Movement marks either side: the mouse aims.
    for (int side : {-1, 1}) {
        // The side's sign mirrors the arrowhead so that both point outwards: the left one runs
        // from x 334 to its tip at 324, the right one from 466 to 476.
        const double x = mx + side * (rx + 16);
        cairo_move_to(cr, x, my - 12);
        cairo_line_to(cr, x + side * 10, my);
        cairo_line_to(cr, x, my + 12);
        cairo_set_line_width(cr, 2.5);
        cairo_set_source_rgb(cr, labelColour.r, labelColour.g, labelColour.b);
        cairo_stroke(cr);
    }
    text(cr, "AIM", mx, 326, 22, labelColour);

    // The labels under these keys are centred by hand: 60 + 84 / 2 is 102, and 196 + 270 / 2 is
    // 331. Moving or widening a key means moving its label too.
    keyCap(cr, 60, 356, 84, 54, "Esc", 20);
    text(cr, "PAUSE", 102, 446, 22, labelColour);
    keyCap(cr, 196, 356, 270, 54, "Space", 20);
    text(cr, "SELECT", 331, 446, 22, labelColour);
}

// A closed smooth curve through the points (Catmull-Rom turned into Bezier segments).
void smoothClosed(cairo_t* cr, const std::vector<std::pair<double, double>>& p) {
    // Needs at least one point, since the first is read at once.
    const std::size_t n = p.size();
    cairo_move_to(cr, p[0].first, p[0].second);
    for (std::size_t i = 0; i < n; ++i) {
        // The curve runs from p1 to p2; p0 and p3 only shape its ends. Indices wrap to close the
        // outline, and adding n first keeps the unsigned index from going below zero: with 16
        // points, i = 0 gives p0 index 15.
        auto p0 = p[(i + n - 1) % n], p1 = p[i], p2 = p[(i + 1) % n], p3 = p[(i + 2) % n];
        // The handle at a point is a sixth of the line between its neighbours, so adjoining
        // segments share a direction there and leave no corner. At (777, 158), between (700, 150)
        // and (854, 150), the handle is about (25.7, 0), which makes the top level at the middle.
        cairo_curve_to(cr, p1.first + (p2.first - p0.first) / 6, p1.second + (p2.second - p0.second) / 6,
                       p2.first - (p3.first - p1.first) / 6, p2.second - (p3.second - p1.second) / 6,
                       p2.first, p2.second);
    }
    cairo_close_path(cr);
}

void stick(cairo_t* cr, double x, double y) {
    cairo_arc(cr, x, y, 25, 0, 2 * M_PI);
    cairo_set_source_rgb(cr, 0.04, 0.05, 0.09);
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 2);
    cairo_set_source_rgb(cr, 0.55, 0.85, 1.0);
    cairo_stroke(cr);
    cairo_arc(cr, x, y, 16, 0, 2 * M_PI);
    cairo_set_source_rgb(cr, 0.2, 0.25, 0.35);
    cairo_fill_preserve(cr);
    cairo_set_source_rgb(cr, 0.7, 0.9, 1.0);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
}

// The fill is dimmed to 80 percent, and the near-black letter stands out against it. The baseline
// offset of 5 suits the fixed letter size of 13.
void faceButton(cairo_t* cr, double x, double y, Rgb c, const char* letter) {
    cairo_arc(cr, x, y, 10, 0, 2 * M_PI);
    cairo_set_source_rgb(cr, c.r * 0.8, c.g * 0.8, c.b * 0.8);
    cairo_fill(cr);
    text(cr, letter, x, y + 5, 13, {0.02f, 0.02f, 0.05f});
}

void controller(cairo_t* cr) {
    text(cr, "CONTROLLER", 777, 62, 24, {0.85f, 0.95f, 1.0f});
    // Sixteen points, clockwise, mirrored about x 777: the x values of a pair add up to 1554, as
    // 904 and 650 do. Move a point and its partner must move as well, or the body turns lopsided.
    smoothClosed(cr, {{700, 150},
                      {777, 158},
                      {854, 150},
                      {904, 160},
                      {934, 210},
                      {950, 290},
                      {930, 328},
                      {895, 322},
                      {860, 278},
                      {777, 272},
                      {694, 278},
                      {659, 322},
                      {624, 328},
                      {604, 290},
                      {620, 210},
                      {650, 160}});
    cairo_set_source_rgb(cr, 0.06, 0.07, 0.12);
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 2.2);
    cairo_set_source_rgb(cr, 0.55, 0.85, 1.0);
    cairo_stroke(cr);

    stick(cr, 692, 205);
    stick(cr, 820, 252);
    // Directional pad.
    cairo_rectangle(cr, 727, 240, 14, 40);
    // Both bars centre on (734, 260). They run the same way round, so the default winding rule
    // fills their overlap instead of leaving a hole.
    cairo_rectangle(cr, 714, 253, 40, 14);
    cairo_set_source_rgb(cr, 0.2, 0.25, 0.35);
    cairo_fill(cr);
    faceButton(cr, 866, 226, palette::green, "A");
    faceButton(cr, 887, 205, {1.0f, 0.25f, 0.25f}, "B");
    faceButton(cr, 845, 205, {0.3f, 0.5f, 1.0f}, "X");
    faceButton(cr, 866, 184, {1.0f, 0.85f, 0.2f}, "Y");
    // Back and Start.
    roundedRect(cr, 746, 194, 18, 10, 5);
    cairo_set_source_rgb(cr, 0.3, 0.38, 0.5);
    cairo_fill(cr);
    // Brighter than its neighbour because this is the button that the PAUSE line points to.
    roundedRect(cr, 790, 194, 18, 10, 5);
    cairo_set_source_rgb(cr, 0.85, 1.0, 0.4);
    cairo_fill(cr);

    // The lines start on the controls drawn above, so they come last and their dots stay visible.
    // The coordinates are fixed: a control that moves needs its line moved too.
    leader(cr, 680, 186, 628, 118);
    text(cr, "MOVE", 610, 110, 22, labelColour);
    leader(cr, 799, 192, 799, 118);
    text(cr, "PAUSE", 799, 110, 22, labelColour);
    leader(cr, 820, 276, 800, 372);
    text(cr, "AIM + FIRE", 790, 398, 22, labelColour);
    leader(cr, 872, 234, 935, 372);
    text(cr, "SELECT", 950, 398, 22, labelColour);
}

} // namespace

Image makeHelpPicture() {
    // One path serves both the panel's fill and its neon edge, so the two stay aligned. The fill's
    // alpha of 0.9 lets a little of the background through.
    PathFn frame = chamferRect(6.5, 6.5, W - 13, H - 13, 26);
    Image img = paint(W, H, [&](cairo_t* cr) {
        frame(cr);
        cairo_set_source_rgba(cr, 0.01, 0.015, 0.04, 0.9);
        cairo_fill(cr);
    });
    over(img, neon(W, H, frame, NeonStyle{palette::menuTeal, 2.0f, 3.0f, 1.0f, 0.5f, 0.45f}));
    // Kept as a separate layer because it is used twice: blurred for the glow, then sharp.
    Image drawing = paint(W, H, [&](cairo_t* cr) {
        // The half pixel puts the one-pixel line squarely on one column instead of spreading it
        // over two.
        cairo_move_to(cr, 520.5, 40);
        cairo_line_to(cr, 520.5, 460);
        cairo_set_line_width(cr, 1);
        cairo_set_source_rgba(cr, 0.3, 0.8, 0.9, 0.35);
        cairo_stroke(cr);
        keyboardAndMouse(cr);
        controller(cr);
    });
    // The glow goes down before the sharp drawing, which then covers it; the other way round, the
    // glow would wash out the lines and letters.
    addLight(img, blur(drawing, 4.0f), 0.45f);
    over(img, drawing);
    return img;
}
