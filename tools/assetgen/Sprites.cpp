// The play-field sprites. The ship and enemies face right (+x); the bolt and sparks point up
// (toward row 0), because the game draws those rotated by their heading plus about 90 degrees.
// Everything here is small, so coordinates sit on pixel centres (n + 0.5) wherever a line must be
// one crisp pixel.
#include "Art.h"
#include "Neon.h"

#include <algorithm>
#include <cmath>

PathFn shipPath() {
    return polygon({{29.5, 16}, {9, 4.5}, {4.5, 7}, {11.5, 16}, {4.5, 25}, {9, 27.5}});
}
PathFn bluePath() {
    return polygon({{29, 16}, {16, 3.5}, {3, 16}, {16, 28.5}});
}
PathFn purplePath() {
    return polygon({{6.5, 6.5}, {25.5, 6.5}, {25.5, 25.5}, {6.5, 25.5}});
}
PathFn orangePath() {
    return polygon({{29.5, 16}, {23, 7.5}, {6.5, 7.5}, {2.5, 16}, {6.5, 24.5}, {23, 24.5}});
}
PathFn shipDetail() {
    return polyline({{15.5, 16}, {23.5, 16}});
}
PathFn blueDetail() {
    return polygon({{23, 16}, {17, 10}, {11, 16}, {17, 22}});
}
PathFn purpleDetail() {
    return polygon({{16, 2.5}, {29.5, 16}, {16, 29.5}, {2.5, 16}});
}
PathFn orangeDetail() {
    return together({polyline({{20.5, 11.5}, {24.5, 16}, {20.5, 20.5}}), polyline({{8.5, 16}, {16.5, 16}})});
}

namespace {

// The ship: a swept arrowhead with a notched tail and a cockpit slit.
Image makeShip() {
    PathFn hull = shipPath();
    NeonStyle style{palette::ship, 1.6f, 1.3f, 0.9f, 0.65f, 0.45f, {0.05f, 0.25f, 0.35f}, 0.55f};
    Image img = neon(32, 32, hull, style);
    NeonStyle cockpit{{0.85f, 1.0f, 1.0f}, 1.1f, 0.8f, 0.6f, 0.8f, 0.5f};
    over(img, neon(32, 32, shipDetail(), cockpit));
    return img;
}

// The blue chaser: a diamond inside a diamond, its inner one set forward so it leans right.
Image makeBlue() {
    PathFn outer = bluePath();
    NeonStyle style{palette::blue, 1.7f, 1.4f, 1.0f, 0.55f, 0.45f, {0.03f, 0.08f, 0.3f}, 0.6f};
    Image img = neon(32, 32, outer, style);
    NeonStyle inner{mix(palette::blue, {0.6f, 0.9f, 1.0f}, 0.5f), 1.3f, 0.9f, 0.7f, 0.6f, 0.5f};
    over(img, neon(32, 32, blueDetail(), inner));
    return img;
}

// The purple chaser: a square crossed by a diamond, an eight-point star that splits apart.
Image makePurple() {
    PathFn square = purplePath();
    NeonStyle style{palette::purple, 1.7f, 1.4f, 1.0f, 0.55f, 0.45f, {0.2f, 0.04f, 0.3f}, 0.55f};
    Image img = neon(32, 32, square, style);
    NeonStyle inner{mix(palette::purple, {1.0f, 0.7f, 1.0f}, 0.35f), 1.3f, 1.0f, 0.8f, 0.6f, 0.5f};
    over(img, neon(32, 32, purpleDetail(), inner));
    return img;
}

// The orange shuttle: a long hexagonal hull with a visor at the front.
Image makeOrange() {
    PathFn hull = orangePath();
    NeonStyle style{palette::orange, 1.7f, 1.4f, 1.0f, 0.55f, 0.45f, {0.35f, 0.12f, 0.02f}, 0.55f};
    Image img = neon(32, 32, hull, style);
    NeonStyle visor{{1.0f, 0.85f, 0.5f}, 1.3f, 0.9f, 0.7f, 0.7f, 0.5f};
    over(img, neon(32, 32, polyline({{20.5, 11.5}, {24.5, 16}, {20.5, 20.5}}), visor));
    over(img, neon(32, 32, polyline({{8.5, 16}, {16.5, 16}}), visor), 0.8f);
    return img;
}

// Hand-placed pixels for the tiny images: at 8 x 8 and 4 x 4, anti-aliased vectors turn to mush.
// Each character is a level: '.' empty, '1'..'9' colour at rising alpha, 'W' the hot core.
Image fromPattern(const std::vector<const char*>& rows, Rgb colour, Rgb hot) {
    const int h = int(rows.size()), w = int(std::string(rows[0]).size());
    Image img(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const char c = rows[y][x];
            if (c == 'W')
                img.set(x, y, hot, 1.0f);
            else if (c >= '1' && c <= '9')
                img.set(x, y, colour, float(c - '0') / 9.0f);
        }
    return img;
}

// The purple mini: the purple enemy's diamond in small, a ring around a hot core.
Image makeMini() {
    return fromPattern(
        {"...99...", "..9559..", ".95..59.", "95.WW.59", "95.WW.59", ".95..59.", "..9559..", "...99..."},
        palette::purple, {1.0f, 0.85f, 1.0f});
}

// A spark: a short streak pointing up, hottest at its head.
Image makeSpark(Rgb colour, Rgb hot) {
    return fromPattern({"3WW3", "2992", ".66.", ".33."}, colour, hot);
}

// The bolt: a slim hot needle pointing up inside a warm halo.
Image makeBolt() {
    PathFn needle = polyline({{8, 3}, {8, 13}});
    NeonStyle style{palette::bolt, 2.2f, 1.6f, 1.1f, 0.85f, 0.55f};
    Image img = neon(16, 16, needle, style);
    img.set(7, 2, {1, 1, 0.9f}, 0.9f);
    img.set(8, 2, {1, 1, 0.9f}, 0.9f);
    return img;
}

// The exhaust: 32 frames of 4 x 4, each frame one flat colour (its top row is what the game
// reads), going from white-hot through orange and red to a faint ember.
Image makeTrail() {
    Image img(128, 4);
    const Rgb stops[] = {{1.0f, 0.97f, 0.75f}, {1.0f, 0.8f, 0.3f},    {1.0f, 0.5f, 0.1f},
                         {0.85f, 0.2f, 0.08f}, {0.45f, 0.06f, 0.12f}, {0.18f, 0.02f, 0.08f}};
    for (int f = 0; f < 32; ++f) {
        const float t = float(f) / 31.0f * 5.0f;
        const int i = std::min(4, int(t));
        const Rgb c = mix(stops[i], stops[i + 1], t - float(i));
        const float alpha = 1.0f - 0.8f * std::pow(float(f) / 31.0f, 1.5f);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                img.set(f * 4 + x, y, c, alpha);
    }
    return img;
}

} // namespace

std::vector<ArtFile> makeSprites() {
    const Rgb white{1, 1, 1};
    std::vector<ArtFile> files;
    files.push_back({"Vyx.png", makeShip()});
    files.push_back({"enemy_blue.png", makeBlue()});
    files.push_back({"enemy_purple.png", makePurple()});
    files.push_back({"enemy_orange.png", makeOrange()});
    files.push_back({"enemy_purple_mini.png", makeMini()});
    files.push_back({"bullet.png", makeBolt()});
    files.push_back({"particle_purple.png", makeSpark(palette::purple, mix(palette::purple, white, 0.6f))});
    files.push_back({"particle_blue.png", makeSpark(palette::blue, mix(palette::blue, white, 0.6f))});
    files.push_back({"particle_green.png", makeSpark(palette::green, mix(palette::green, white, 0.6f))});
    files.push_back({"particle_orange.png", makeSpark(palette::orange, mix(palette::orange, white, 0.6f))});
    files.push_back({"particle_bullet.png", makeSpark({1.0f, 0.85f, 0.35f}, {1.0f, 1.0f, 0.85f})});
    files.push_back({"particle_vyxdeath.png", makeSpark({0.45f, 0.95f, 1.0f}, {0.92f, 1.0f, 1.0f})});
    files.push_back({"particle_trail.png", makeTrail()});
    return files;
}
