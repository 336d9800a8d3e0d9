// The menus' pictures: item boxes, mode tiles, hint icons, the A button and the controls picture.
// The game writes green text (30 px, bold) over the boxes, its top-left about 80 px left of and
// 18 px above a box's centre, so every box keeps a dark, quiet middle.
#include "Art.h"
#include "Lettering.h"

#include <cmath>

namespace {

// A framed panel with a dark glassy fill; lit is the highlighted look.
Image panel(int w, int h, double chamfer, bool lit, Rgb frame) {
    const double inset = lit ? 7 : 5;
    PathFn shape = chamferRect(inset + 0.5, inset + 0.5, w - 2 * inset - 1, h - 2 * inset - 1, chamfer);
    Image img = paint(w, h, [&](cairo_t* cr) {
        shape(cr);
        cairo_pattern_t* g = cairo_pattern_create_linear(0, inset, 0, h - inset);
        if (lit) {
            cairo_pattern_add_color_stop_rgba(g, 0.0, 0.05, 0.22, 0.16, 0.92);
            cairo_pattern_add_color_stop_rgba(g, 0.5, 0.02, 0.09, 0.08, 0.92);
            cairo_pattern_add_color_stop_rgba(g, 1.0, 0.04, 0.16, 0.12, 0.92);
        } else {
            cairo_pattern_add_color_stop_rgba(g, 0.0, 0.03, 0.06, 0.1, 0.82);
            cairo_pattern_add_color_stop_rgba(g, 1.0, 0.01, 0.02, 0.05, 0.82);
        }
        cairo_set_source(cr, g);
        cairo_fill(cr);
        cairo_pattern_destroy(g);
    });
    NeonStyle s = lit ? NeonStyle{frame, 2.0f, 3.0f, 1.2f, 0.55f, 0.45f}
                      : NeonStyle{scale(frame, 0.55f), 1.2f, 1.0f, 0.0f, 0.2f, 0.0f};
    over(img, neon(w, h, shape, s));
    // Corner brackets: a brighter touch at each end.
    const double b = inset + 0.5;
    PathFn brackets =
        together({polyline({{b + chamfer + 14, b}, {b + chamfer, b}, {b, b + chamfer}, {b, b + chamfer + 8}}),
                  polyline({{w - b - chamfer - 14, h - b},
                            {w - b - chamfer, h - b},
                            {w - b, h - b - chamfer},
                            {w - b, h - b - chamfer - 8}})});
    NeonStyle bs = lit ? NeonStyle{mix(frame, {1, 1, 1}, 0.4f), 2.6f, 2.0f, 1.0f, 0.7f, 0.45f}
                       : NeonStyle{scale(frame, 0.8f), 1.6f, 1.0f, 0.3f, 0.3f, 0.0f};
    over(img, neon(w, h, brackets, bs));
    return img;
}

// The item boxes. Texts start 80 px left of the centre and run right, so the longest
// ("Awful Graphics") ends near the right edge: only the left end carries a marker when lit.
Image itemBox(bool lit) {
    const int w = 320, h = 56;
    Image img = panel(w, h, 12, lit, palette::menuLime);
    if (lit) {
        NeonStyle s{palette::menuLime, 2.0f, 1.5f, 1.0f, 0.6f, 0.45f};
        over(img, neon(w, h, polygon({{22, 21}, {30, 28}, {22, 35}}), s));
    }
    return img;
}

// The mode tiles: a large panel with a faint inner frame and scan lines at the edges.
Image modeTile(bool lit) {
    const int w = 420, h = 180;
    Image img = panel(w, h, 22, lit, lit ? palette::menuLime : palette::menuTeal);
    Rgb line = lit ? palette::menuLime : palette::menuTeal;
    Image inner = paint(w, h, [&](cairo_t* cr) {
        chamferRect(24.5, 24.5, w - 49, h - 49, 14)(cr);
        cairo_set_line_width(cr, 1);
        cairo_set_source_rgba(cr, line.r, line.g, line.b, lit ? 0.35 : 0.18);
        cairo_stroke(cr);
        // Short scan lines on the left and right ends, away from the text in the middle.
        for (int i = 0; i < 7; ++i) {
            const double y = 58.5 + i * 10;
            cairo_move_to(cr, 36, y);
            cairo_line_to(cr, 36 + 26 - i * 2, y);
            cairo_move_to(cr, w - 36, y);
            cairo_line_to(cr, w - 36 - 26 + i * 2, y);
        }
        cairo_set_source_rgba(cr, line.r, line.g, line.b, lit ? 0.45 : 0.2);
        cairo_stroke(cr);
    });
    over(img, inner);
    return img;
}

// Up and down (or left and right) arrow heads, as on a directional pad.
Image navArrows(bool vertical) {
    const int w = 48, h = 32;
    PathFn arrows = vertical ? together({polygon({{24, 3.5}, {33, 12.5}, {15, 12.5}}),
                                         polygon({{24, 28.5}, {33, 19.5}, {15, 19.5}})})
                             : together({polygon({{9.5, 16}, {19.5, 7}, {19.5, 25}}),
                                         polygon({{38.5, 16}, {28.5, 7}, {28.5, 25}})});
    NeonStyle s{palette::green, 1.6f, 1.3f, 0.9f, 0.55f, 0.45f, scale(palette::green, 0.5f), 0.8f};
    return neon(w, h, arrows, s);
}

// A round green face button with a white A.
Image faceButtonA() {
    const int size = 32;
    Image img = paint(size, size, [&](cairo_t* cr) {
        cairo_arc(cr, 16, 16, 14.2, 0, 2 * M_PI);
        cairo_pattern_t* g = cairo_pattern_create_radial(12, 10, 1, 16, 16, 15);
        cairo_pattern_add_color_stop_rgb(g, 0.0, 0.55, 1.0, 0.5);
        cairo_pattern_add_color_stop_rgb(g, 0.55, 0.12, 0.72, 0.22);
        cairo_pattern_add_color_stop_rgb(g, 1.0, 0.04, 0.35, 0.1);
        cairo_set_source(cr, g);
        cairo_fill_preserve(cr);
        cairo_pattern_destroy(g);
        cairo_set_line_width(cr, 1.4);
        cairo_set_source_rgb(cr, 0.6, 1.0, 0.6);
        cairo_stroke(cr);
        // The letter, in strokes so it stays crisp at this size.
        cairo_set_line_width(cr, 2.6);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_move_to(cr, 10.5, 23);
        cairo_line_to(cr, 16, 8.5);
        cairo_line_to(cr, 21.5, 23);
        cairo_move_to(cr, 12.6, 18);
        cairo_line_to(cr, 19.4, 18);
        cairo_set_source_rgb(cr, 0.0, 0.12, 0.03);
        cairo_stroke_preserve(cr);
        cairo_set_line_width(cr, 1.8);
        cairo_set_source_rgb(cr, 1.0, 1.0, 1.0);
        cairo_stroke(cr);
    });
    return img;
}

} // namespace

std::vector<ArtFile> makeMenuArt() {
    std::vector<ArtFile> files;
    files.push_back({"main_menu_bg.png", makeMainBackground(), true});
    files.push_back({"select_menu_bg.png", makeSelectBackground(), true});
    files.push_back({"bg_parallax.png", makeParallax(), true});
    files.push_back({"main_menu_active.png", itemBox(true)});
    files.push_back({"main_menu_nonactive.png", itemBox(false)});
    files.push_back({"select_menu_active.png", modeTile(true)});
    files.push_back({"select_menu_nonactive.png", modeTile(false)});
    files.push_back({"nav_updown.png", navArrows(true)});
    files.push_back({"nav_leftright.png", navArrows(false)});
    files.push_back({"controller/facebutton_a.png", faceButtonA()});
    files.push_back({"menu_help_control.png", makeHelpPicture()});
    return files;
}
