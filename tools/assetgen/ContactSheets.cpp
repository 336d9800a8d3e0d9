/*
 * Composes preview PNGs from the generated art, so it can be judged without running the game.
 * Pictures are looked up by path and layered back to front: a copy of a background, then boxes,
 * then text and button icons. One sheet shows the whole art list enlarged or reduced, with a mock
 * play field below; the others imitate menu screens. The positions are fixed pixel offsets, so
 * moving an item in the game's menus means changing it here too.
 */
#include "ContactSheets.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace {

// The first exact match wins. A missing path yields a shared 1 x 1 image, so callers always get a
// valid reference; a missing background shrinks the whole screen to that size. Other results point
// into art and live only as long as it does.
const Image& find(const std::vector<ArtFile>& art, const std::string& path) {
    for (const ArtFile& f : art)
        if (f.path == path)
            return f.image;
    static const Image empty(1, 1);
    return empty;
}

// Nearest-neighbour enlargement.
Image zoom(const Image& src, int k) {
    // Integer division repeats each source pixel over a k x k block: with k = 3, target columns 0
    // to 2 read column 0 and 3 to 5 read column 1.
    Image out(src.width() * k, src.height() * k);
    for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x)
            std::copy(src.at(x / k, y / k), src.at(x / k, y / k) + 4, out.at(x, y));
    return out;
}

// Box-filtered reduction (for the full-screen pictures).
Image shrink(const Image& src, int k) {
    // Columns and rows left over after dividing by k are dropped. A 1280 x 720 picture at k = 4
    // becomes 320 x 180, each pixel the mean of 16.
    Image out(src.width() / k, src.height() / k);
    for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x) {
            float* o = out.at(x, y);
            // The sum builds up in the output pixel itself, so this relies on a new Image starting
            // at zero.
            for (int dy = 0; dy < k; ++dy)
                for (int dx = 0; dx < k; ++dx)
                    for (int c = 0; c < 4; ++c)
                        o[c] += src.at(x * k + dx, y * k + dy)[c] / float(k * k);
        }
    return out;
}

// The game's text: Tahoma-like bold, `height` the cell height, top-left at (x, y), 0xAARRGGBB.
void gameText(Image& img, const std::string& text, int x, int y, int height, std::uint32_t argb) {
    Image layer = paint(img.width(), img.height(), [&](cairo_t* cr) {
        cairo_select_font_face(cr, "Tahoma", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
        cairo_set_font_size(cr, height * 0.83);
        cairo_font_extents_t fe;
        cairo_font_extents(cr, &fe);
        // Cairo places text by its baseline, so the font's ascent is added to make y the top edge.
        cairo_move_to(cr, x, y + fe.ascent);
        // The top byte of argb is ignored, and text is drawn opaque. 0xFFB4FF00 gives red 180/255,
        // green 1 and blue 0.
        cairo_set_source_rgb(cr, ((argb >> 16) & 255) / 255.0, ((argb >> 8) & 255) / 255.0,
                             (argb & 255) / 255.0);
        cairo_show_text(cr, text.c_str());
    });
    over(img, layer);
}

// Unlike gameText, y is the baseline here, so the letters stand above it.
void caption(Image& img, const std::string& text, int x, int y) {
    Image layer = paint(img.width(), img.height(), [&](cairo_t* cr) {
        cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
        cairo_set_font_size(cr, 13);
        cairo_move_to(cr, x, y);
        cairo_set_source_rgb(cr, 0.6, 0.6, 0.65);
        cairo_show_text(cr, text.c_str());
    });
    over(img, layer);
}

// The game's blitAlpha: top-left at (x, y).
void blit(Image& screen, const Image& img, int x, int y) {
    over(screen, img, 1.0f, x, y);
}

// Boxes are centred on (textX + 80, textY + 18), as the menus place them.
void item(Image& screen, const Image& box, const std::string& text, int x, int y, bool lit) {
    // The box goes down before the text, or it would cover it. A 300 x 60 box for text at (560,
    // 310) starts at (490, 298), which puts its centre at (640, 328).
    blit(screen, box, x - box.width() / 2 + 80, y - box.height() / 2 + 18);
    gameText(screen, text, x, y, 30, lit ? 0xFFB4FF00 : 0xFF00FF00);
}

// Offsets count from the first list item, not the screen edge: from (560, 310) the arrows land at
// (480, 650) and their label at (540, 655), inside the strip the title background keeps dim.
void footer(Image& screen, const std::vector<ArtFile>& art, int posX, int posY) {
    gameText(screen, "Navigate", posX - 20, posY + 345, 20, 0xFF00FF00);
    blit(screen, find(art, "nav_updown.png"), posX - 80, posY + 340);
    gameText(screen, "Select", posX + 140, posY + 345, 20, 0xFF00FF00);
    blit(screen, find(art, "controller/facebutton_a.png"), posX + 100, posY + 340);
}

// The list menus on the title background: items from (posX, 310), 80 px apart, the first lit.
Image listMenuScreen(const std::vector<ArtFile>& art, const std::vector<std::string>& items, int posX,
                     bool highscores) {
    // A copy, because everything below draws on it and art must stay unchanged for the other
    // sheets.
    Image screen = find(art, "main_menu_bg.png");
    const int posY = 310;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const bool lit = i == 0;
        // x is the left edge of the string, so leading spaces in an item's text push it to the
        // right inside its box.
        item(screen, find(art, lit ? "main_menu_active.png" : "main_menu_nonactive.png"), items[i], posX,
             posY + 80 * int(i), lit);
    }
    if (highscores) {
        gameText(screen, "Highscores", 980, 270, 30, 0xFFB4FF00);
        const char* lines[] = {"48250", "31700", "12925", "8400", "2100"};
        for (int i = 0; i < 5; ++i)
            gameText(screen, lines[i], 980, 310 + 20 * i, 24, 0xFFB4FF00);
    }
    footer(screen, art, posX, posY);
    return screen;
}

Image selectScreen(const std::vector<ArtFile>& art) {
    Image screen = find(art, "select_menu_bg.png");
    const int posX = 315, posY = 285;
    const std::vector<std::string> items = {"     Evolved", "   Deadline", "      Waves", "Not Available"};
    for (int i = 0; i < 4; ++i) {
        // Column from the remainder, row from the quotient: item 3 gets c = 500 and r = 220, so
        // its text starts at (815, 505).
        const int c = (i % 2) * 500, r = (i / 2) * 220;
        const bool lit = i == 0;
        item(screen, find(art, lit ? "select_menu_active.png" : "select_menu_nonactive.png"), items[i],
             posX + c, posY + r, lit);
    }
    gameText(screen, "Navigate", posX + 240, posY + 375, 20, 0xFF00FF00);
    blit(screen, find(art, "nav_updown.png"), posX + 180, posY + 370);
    gameText(screen, "Select", posX + 380, posY + 375, 20, 0xFF00FF00);
    blit(screen, find(art, "controller/facebutton_a.png"), posX + 340, posY + 370);
    return screen;
}

// Reuses the mode selection's background, with the controls picture over the tile area at (120,
// 130) and the Back item at (540, 650).
Image howScreen(const std::vector<ArtFile>& art) {
    Image screen = find(art, "select_menu_bg.png");
    const int posX = 520, posY = 510;
    blit(screen, find(art, "menu_help_control.png"), posX - 400, posY - 380);
    item(screen, find(art, "main_menu_active.png"), "     Back", posX + 20, posY + 140, true);
    gameText(screen, "Select", posX + 540, posY + 155, 20, 0xFF00FF00);
    blit(screen, find(art, "controller/facebutton_a.png"), posX + 500, posY + 145);
    return screen;
}

// Draws img turned by angle about the centre of its box, the way the game's sprite blit does: each
// source pixel goes to one rounded target pixel (so turned sprites may show gaps), blended by alpha.
void turnedBlit(Image& screen, const Image& img, int x, int y, double angle) {
    const int w = img.width(), h = img.height();
    const int cx = x + w / 2, cy = y + h / 2;
    const double c = std::cos(angle), s = std::sin(angle);
    for (int r = 0; r < h; ++r)
        for (int col = 0; col < w; ++col) {
            const int dx = col - w / 2, dy = r - h / 2;
            // Offsets are taken from the centre and turned, then rounded with floor(v + 0.5),
            // because a plain cast would pull negative values toward zero. At 0.785 radians offset
            // (1, 0) goes to (1, 1), and so does (1, 1): two pixels share a target while others
            // get none.
            const int tx = cx + int(std::floor(c * dx - s * dy + 0.5));
            const int ty = cy + int(std::floor(s * dx + c * dy + 0.5));
            // Corners can swing outside the screen, so the target is tested before it is
            // addressed.
            if (tx < 0 || ty < 0 || tx >= screen.width() || ty >= screen.height())
                continue;
            const float* p = img.at(col, r);
            if (p[3] <= 0)
                continue;
            float* d = screen.at(tx, ty);
            // Colour is already multiplied by alpha, so the source is added unscaled and only the
            // old pixel is reduced. The same formula serves the alpha channel, k = 3.
            for (int k = 0; k < 4; ++k)
                d[k] = p[k] + d[k] * (1 - p[3]);
        }
}

// A patch of the play field: black with the warp grid's lines, the sprites at their real size
// (and twice that), as the player will see them.
Image playField(const std::vector<ArtFile>& art) {
    Image field(1160, 330);
    field.fill({0, 0, 0}, 1.0f);
    for (int y = 0; y < field.height(); ++y)
        for (int x = 0; x < field.width(); ++x)
            if (x % 25 == 0 || y % 20 == 0)
                field.set(x, y, {0.1f, 0.1f, 0.3f}, 1.0f);
    const char* sprites[] = {"Vyx.png",
                             "enemy_blue.png",
                             "enemy_purple.png",
                             "enemy_orange.png",
                             "enemy_purple_mini.png",
                             "bullet.png",
                             "particle_purple.png",
                             "particle_blue.png",
                             "particle_green.png",
                             "particle_orange.png",
                             "particle_bullet.png",
                             "particle_vyxdeath.png"};
    int x = 20;
    for (const char* s : sprites) {
        const Image& img = find(art, s);
        // Both sizes are centred on fixed lines, y = 40 and y = 120. The doubled picture is 2h
        // tall, so its half height is h.
        blit(field, img, x, 40 - img.height() / 2);
        blit(field, zoom(img, 2), x, 120 - img.height());
        // Steps past the doubled width plus a gap, but at least 24: a 32-pixel sprite advances 78,
        // a 4-pixel one 24.
        x += std::max(24, img.width() * 2 + 14);
    }
    // Turned as the game turns them in flight, enlarged so the gaps of its blit show.
    Image turned(640, 60);
    turned.fill({0, 0, 0}, 1.0f);
    int tx = 4;
    for (const char* s : {"Vyx.png", "enemy_blue.png", "enemy_purple.png", "enemy_orange.png"})
        for (double angle : {0.4, 0.785, 2.3}) {
            // Turning happens at real size and the strip is doubled afterwards; enlarging first
            // would change which pixels the rounding leaves empty.
            turnedBlit(turned, find(art, s), tx, 12, angle);
            tx += 40;
        }
    for (double angle : {0.4, 0.785, 2.3}) {
        turnedBlit(turned, find(art, "bullet.png"), tx, 20, angle + 1.5);
        tx += 24;
    }
    // The cursor ends at 4 + 12 * 40 + 3 * 24 = 556, which doubles to 1112 and lands at 1132,
    // within the field's 1160. The strip's black fill hides the grid behind it.
    over(field, zoom(turned, 2), 1.0f, 20, 205);
    // The exhaust as the game draws it: 2 x 2 boxes from each frame's top row.
    const Image& trail = find(art, "particle_trail.png");
    for (int f = 0; f < 32; ++f) {
        Image dot(2, 2);
        // Folds four pixels in a row into a square: i = 0 and 1 fill the top, 2 and 3 the bottom.
        // The 32 frames read columns 0 to 127, so the strip must be at least 128 wide.
        for (int i = 0; i < 4; ++i)
            std::copy(trail.at(f * 4 + i, 0), trail.at(f * 4 + i, 0) + 4, dot.at(i % 2, i / 2));
        blit(field, zoom(dot, 2), 20 + f * 9, 170);
        blit(field, dot, 20 + f * 9, 185);
    }
    return field;
}

Image allImages(const std::vector<ArtFile>& art) {
    Image sheet(1600, 1400);
    sheet.fill({0, 0, 0}, 1.0f);
    int x = 20, y = 30, rowHeight = 0;
    auto place = [&](const Image& img, const std::string& label) {
        // Wraps before drawing, once the picture would pass the right margin. The row's tallest
        // picture sets the step down, and the extra 36 leaves room for the captions.
        if (x + img.width() > sheet.width() - 20) {
            x = 20;
            y += rowHeight + 36;
            rowHeight = 0;
        }
        blit(sheet, img, x, y);
        caption(sheet, label, x, y + img.height() + 16);
        // Reserves at least 150 pixels so that captions under small pictures have some room: a
        // 64-pixel picture moves x by 174, a 320-pixel one by 344.
        x += std::max(img.width(), 150) + 24;
        rowHeight = std::max(rowHeight, img.height());
    };
    for (const ArtFile& f : art) {
        const int w = f.image.width(), h = f.image.height();
        const std::string size = " " + std::to_string(w) + "x" + std::to_string(h);
        if (w >= 1000)
            place(shrink(f.image, 4), f.path + size + " (1/4)");
        else if (w >= 300)
            place(f.image, f.path + size);
        else if (w == 128 && h == 4)
            place(zoom(f.image, 6), f.path + size + " x6");
        else {
            // Smaller pictures get larger factors: 4 wide becomes 64, 8 becomes 96, 16 becomes 128
            // and 32 becomes 192.
            const int k = w <= 4 ? 16 : w <= 8 ? 12 : w <= 16 ? 8 : w <= 32 ? 6 : 2;
            place(zoom(f.image, k), f.path + size + " x" + std::to_string(k));
        }
    }
    Image field = playField(art);
    // Starts a new row by hand below the last one; x and rowHeight are reset so that place doesn't
    // wrap and step down again.
    x = 20;
    y += rowHeight + 40;
    rowHeight = 0;
    place(field, "play field: sprites at 1x and 2x over the grid; exhaust dots as drawn; turned as the game "
                 "turns them (x2)");
    return sheet;
}

} // namespace

// Returns only the paths that were written. A failed PNG is left out and the remaining sheets are
// still tried, so a caller finds failures by what is absent from the list.
std::vector<std::string> writeContactSheets(const std::vector<ArtFile>& art, const std::string& dir) {
    std::vector<std::string> written;
    auto save = [&](const Image& img, const std::string& name) {
        const std::string path = dir + "/" + name;
        if (writePng(img, path, true))
            written.push_back(path);
    };
    save(allImages(art), "images.png");
    save(listMenuScreen(art, {"       Play", "    Options", " How to Play", "  Exit Game"}, 560, false),
         "main_menu.png");
    save(listMenuScreen(art, {" Play Again", " Main Menu"}, 560, true), "game_over.png");
    save(listMenuScreen(art, {"Awful Graphics", "         Back"}, 520, false), "options.png");
    save(selectScreen(art), "select_menu.png");
    save(howScreen(art), "how_to_play.png");
    return written;
}
