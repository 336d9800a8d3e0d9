// The full-screen pictures: the title screen's and the mode selection's backgrounds, and the
// unused parallax layer. Each is layered: a dark gradient, a faint nebula, stars, a perspective
// floor grid, large versions of the game's ships, and the title. Everything but the gradient is
// dimmed over the "calm" rectangles where the menus draw their items, tables and footers.
#include "Art.h"
#include "Lettering.h"
#include "Rng.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int W = 1280, H = 720;

struct Calm {
    double x0, y0, x1, y1; // the rectangle the menus draw in
    double feather;        // soft edge, pixels
    float level;           // what is left of the decoration inside
};

float smooth(double t) {
    t = std::clamp(t, 0.0, 1.0);
    return float(t * t * (3 - 2 * t));
}

float calmFactor(const std::vector<Calm>& calm, int x, int y) {
    float k = 1.0f;
    for (const Calm& c : calm) {
        const double dx = std::max({c.x0 - x, 0.0, x - c.x1});
        const double dy = std::max({c.y0 - y, 0.0, y - c.y1});
        const float inside = 1.0f - smooth(std::sqrt(dx * dx + dy * dy) / c.feather);
        k = std::min(k, 1.0f - inside * (1.0f - c.level));
    }
    return k;
}

Image gradient(Rgb top, Rgb bottom) {
    Image img(W, H);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            img.set(x, y, mix(top, bottom, float(y) / (H - 1)), 1.0f);
    return img;
}

// Soft coloured clouds: a few wide gaussian blobs.
Image nebula(Rng& rng, const std::vector<std::pair<double, double>>& centres, Rgb a, Rgb b) {
    Image img(W, H);
    for (std::size_t i = 0; i < centres.size(); ++i) {
        const auto [cx, cy] = centres[i];
        const double rx = rng.range(180, 320), ry = rng.range(90, 170);
        const Rgb c = mix(a, b, float(rng.uniform()));
        const float strength = float(rng.range(0.10, 0.18));
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                const double u = (x - cx) / rx, v = (y - cy) / ry;
                const float k = strength * float(std::exp(-(u * u + v * v)));
                if (k < 1e-3f)
                    continue;
                float* p = img.at(x, y);
                p[0] += c.r * k;
                p[1] += c.g * k;
                p[2] += c.b * k;
                p[3] = std::min(1.0f, p[3] + k);
            }
    }
    return img;
}

Image stars(Rng& rng, int count, double maxY) {
    Image img(W, H);
    for (int i = 0; i < count; ++i) {
        const int x = int(rng.range(0, W)), y = int(rng.range(0, maxY));
        const float bright = float(std::pow(rng.uniform(), 3.0) * 0.8 + 0.12);
        const Rgb tint = mix({0.7f, 0.8f, 1.0f}, {1.0f, 0.8f, 0.95f}, float(rng.uniform()));
        img.set(x, y, tint, bright);
        if (bright > 0.6f) { // the brightest get a small cross of light
            for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}})
                img.set(x + dx, y + dy, tint, bright * 0.35f);
        }
    }
    return img;
}

// A floor of neon lines running to a vanishing point on the horizon, fading into the distance.
Image floorGrid(double horizon, Rgb colour, float strength) {
    const double vx = W / 2.0;
    Image lines = paint(W, H, [&](cairo_t* cr) {
        cairo_set_line_width(cr, 1.3);
        for (int k = -24; k <= 24; ++k) {
            cairo_move_to(cr, vx + k * 18.0, horizon);
            cairo_line_to(cr, vx + k * 150.0, H + 40);
        }
        for (int i = 1; i < 40; ++i) {
            const double y = horizon + 900.0 / (i + 2.2) - 900.0 / 42.2 + 2;
            if (y <= horizon + 1 || y > H)
                continue;
            cairo_move_to(cr, 0, std::floor(y) + 0.5);
            cairo_line_to(cr, W, std::floor(y) + 0.5);
        }
        cairo_set_source_rgb(cr, colour.r, colour.g, colour.b);
        cairo_stroke(cr);
    });
    // Fade toward the horizon, where the lines crowd together.
    attenuate(lines, [&](int, int y) { return strength * smooth((y - horizon) / (H - horizon) * 1.6); });
    Image out = blur(lines, 3.0f);
    addLight(out, lines, 1.0f);
    addLight(out, blur(lines, 8.0f), 0.8f);
    // A glowing horizon line.
    Image glow = paint(W, H, [&](cairo_t* cr) {
        cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, W, 0);
        cairo_pattern_add_color_stop_rgba(g, 0.0, colour.r, colour.g, colour.b, 0.0);
        cairo_pattern_add_color_stop_rgba(g, 0.5, colour.r, colour.g, colour.b, 0.9);
        cairo_pattern_add_color_stop_rgba(g, 1.0, colour.r, colour.g, colour.b, 0.0);
        cairo_set_source(cr, g);
        cairo_rectangle(cr, 0, horizon - 1, W, 2);
        cairo_fill(cr);
        cairo_pattern_destroy(g);
    });
    addLight(out, blur(glow, 6.0f), strength);
    addLight(out, glow, strength * 0.7f);
    return out;
}

// One of the game's shapes, larger and turned, drawn where the menus leave room.
PathFn placed(PathFn shape, double cx, double cy, double scale, double angle) {
    return [=](cairo_t* cr) {
        cairo_save(cr);
        cairo_translate(cr, cx, cy);
        cairo_rotate(cr, angle);
        cairo_scale(cr, scale, scale);
        cairo_translate(cr, -16, -16);
        shape(cr);
        cairo_restore(cr);
    };
}

// A ship with its inner lines, the way the sprites draw them but larger.
void addShape(Image& dst, PathFn outline, PathFn detail, double cx, double cy, double size, double angle,
              Rgb colour, float gain) {
    const float width = float(size * 0.55);
    NeonStyle s{colour, width, width * 3.0f, 1.3f, 0.55f, 0.4f, scale(colour, 0.3f), 0.35f};
    addLight(dst, neon(W, H, placed(outline, cx, cy, size, angle), s), gain);
    NeonStyle d{mix(colour, {1, 1, 1}, 0.3f), width * 0.8f, width * 2.0f, 1.0f, 0.6f, 0.4f};
    addLight(dst, neon(W, H, placed(detail, cx, cy, size, angle), d), gain * 0.9f);
}

// A ring of sparks, like a fresh explosion.
void addBurst(Image& dst, Rng& rng, double cx, double cy, Rgb colour, double radius) {
    Image sparks = paint(W, H, [&](cairo_t* cr) {
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        for (int i = 0; i < 14; ++i) {
            const double a = i * 2 * M_PI / 14 + rng.range(-0.15, 0.15);
            const double r0 = radius * rng.range(0.45, 0.8), r1 = r0 + radius * rng.range(0.12, 0.3);
            cairo_move_to(cr, cx + std::cos(a) * r0, cy + std::sin(a) * r0);
            cairo_line_to(cr, cx + std::cos(a) * r1, cy + std::sin(a) * r1);
        }
        cairo_set_line_width(cr, 2.2);
        cairo_set_source_rgb(cr, colour.r, colour.g, colour.b);
        cairo_stroke(cr);
    });
    addLight(dst, blur(sparks, 4.0f), 1.2f);
    addLight(dst, sparks, 1.0f);
}

Image title(double letterHeight, double top, Rgb colour, Rgb echo) {
    const double spacing = letterHeight * 0.26;
    const double width = letterWidth("KAVORYN", letterHeight, spacing);
    const double x = (W - width) / 2;
    const float stroke = float(letterHeight * 0.075);
    // A cyan echo a little down and left, for the chromatic, slightly buzzing neon look.
    NeonStyle echoStyle{echo, stroke, stroke * 2.5f, 0.9f, 0.3f, 0.3f};
    Image img = neon(W, H, letterPath("KAVORYN", x - 3, top + 3, letterHeight, spacing), echoStyle);
    attenuate(img, [](int, int) { return 0.55f; });
    const PathFn letters = letterPath("KAVORYN", x, top, letterHeight, spacing);
    // A wide bloom in the pure tube colour first, so the air around the letters glows; the tubes
    // go over it rather than adding to it, which would wash them out to white.
    NeonStyle bloom{colour, stroke * 1.5f, stroke * 2.0f, 0.0f, 0.0f, 0.0f};
    addLight(img, blur(neon(W, H, letters, bloom), float(letterHeight * 0.2)), 0.7f);
    NeonStyle main{colour, stroke, stroke * 2.2f, 1.0f, 0.55f, 0.3f};
    over(img, neon(W, H, letters, main));
    return img;
}

Image compose(const Image& base, const Image& decoration, const std::vector<Calm>& calm) {
    Image out = base;
    Image dimmed = decoration;
    attenuate(dimmed, [&](int x, int y) { return calmFactor(calm, x, y); });
    addLight(out, dimmed, 1.0f);
    return out;
}

} // namespace

Image makeMainBackground() {
    Rng rng(0x7A11E5);
    Image deco = nebula(rng, {{200, 380}, {1100, 560}, {640, 140}, {120, 640}}, {0.35f, 0.1f, 0.7f},
                        {0.05f, 0.35f, 0.7f});
    addLight(deco, stars(rng, 420, 520), 1.0f);
    addLight(deco, floorGrid(500, {0.65f, 0.2f, 1.0f}, 0.55f), 1.0f);
    // The ship climbing out of the bottom-left with its exhaust, bolts ahead of it.
    addShape(deco, shipPath(), shipDetail(), 230, 430, 4.4, -0.65, palette::ship, 0.95f);
    Image exhaust = paint(W, H, [&](cairo_t* cr) {
        for (int i = 0; i < 22; ++i) {
            const double t = i / 22.0;
            const double x = 230 - std::cos(-0.65) * (60 + t * 230) + rng.range(-10, 10) * t;
            const double y = 430 - std::sin(-0.65) * (60 + t * 230) + rng.range(-10, 10) * t;
            const Rgb c = mix({1.0f, 0.9f, 0.5f}, {0.9f, 0.15f, 0.1f}, float(t));
            cairo_set_source_rgba(cr, c.r, c.g, c.b, 1.0 - 0.8 * t);
            cairo_rectangle(cr, std::floor(x), std::floor(y), 4, 4);
            cairo_fill(cr);
        }
    });
    addLight(deco, blur(exhaust, 3.0f), 1.5f);
    addLight(deco, exhaust, 0.9f);
    Image bolts = paint(W, H, [&](cairo_t* cr) {
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        for (int i = -1; i <= 1; ++i) {
            const double a = -0.65 + i * 0.087;
            for (int j = 0; j < 2; ++j) {
                const double d = 150 + j * 90;
                const double x = 230 + std::cos(a) * d, y = 430 + std::sin(a) * d;
                cairo_move_to(cr, x, y);
                cairo_line_to(cr, x + std::cos(a) * 16, y + std::sin(a) * 16);
            }
        }
        cairo_set_line_width(cr, 3);
        cairo_set_source_rgb(cr, palette::bolt.r, palette::bolt.g, palette::bolt.b);
        cairo_stroke(cr);
    });
    addLight(deco, blur(bolts, 3.0f), 1.4f);
    addLight(deco, bolts, 1.0f);
    // The enemies gathering on the right.
    addShape(deco, bluePath(), blueDetail(), 1090, 530, 3.0, 0.3, palette::blue, 0.9f);
    addShape(deco, purplePath(), purpleDetail(), 955, 612, 2.6, -0.4, palette::purple, 0.9f);
    addShape(deco, orangePath(), orangeDetail(), 1195, 640, 2.6, 2.6, palette::orange, 0.9f);
    addBurst(deco, rng, 1170, 470, palette::orange, 38);
    addShape(deco, bluePath(), blueDetail(), 110, 200, 1.8, 0.9, palette::blue, 0.7f);
    addLight(deco, title(112, 92, palette::magenta, {0.2f, 0.9f, 1.0f}), 1.0f);

    const std::vector<Calm> calm = {
        {440, 280, 840, 620, 110, 0.4f},  // the item list
        {970, 260, 1280, 420, 70, 0.35f}, // the high score table
        {470, 645, 790, 685, 70, 0.4f},   // the footer hints
    };
    return compose(gradient({0.012f, 0.012f, 0.04f}, {0.035f, 0.012f, 0.07f}), deco, calm);
}

Image makeSelectBackground() {
    Rng rng(0x5E1EC7);
    Image deco = nebula(rng, {{100, 360}, {1180, 300}, {640, 60}, {1000, 700}}, {0.35f, 0.1f, 0.7f},
                        {0.05f, 0.35f, 0.7f});
    addLight(deco, stars(rng, 380, 720), 1.0f);
    addLight(deco, floorGrid(560, {0.2f, 0.55f, 1.0f}, 0.5f), 1.0f);
    // Sentinels in the margins, where neither the tiles nor the controls picture reach.
    addShape(deco, purplePath(), purpleDetail(), 62, 250, 1.7, 0.4, palette::purple, 0.9f);
    addShape(deco, shipPath(), shipDetail(), 62, 520, 1.8, -0.5, palette::ship, 0.9f);
    addShape(deco, bluePath(), blueDetail(), 1220, 230, 1.7, -0.3, palette::blue, 0.9f);
    addShape(deco, orangePath(), orangeDetail(), 1220, 500, 1.7, 3.4, palette::orange, 0.9f);
    addLight(deco, title(62, 30, palette::magenta, {0.2f, 0.9f, 1.0f}), 1.0f);

    const std::vector<Calm> calm = {
        {185, 213, 1105, 613, 80, 0.45f}, // the four mode tiles (and the controls picture)
        {470, 640, 1130, 696, 60, 0.4f},  // the footer hints and the Back box
    };
    return compose(gradient({0.012f, 0.014f, 0.045f}, {0.02f, 0.02f, 0.07f}), deco, calm);
}

// Never drawn by the game, but loaded: a sparse star layer, mostly black, so it stays small.
Image makeParallax() {
    Rng rng(0x9A4A11A);
    Image img(W, H);
    img.fill({0, 0, 0}, 1.0f);
    for (int i = 0; i < 300; ++i) {
        const int x = int(rng.range(0, W)), y = int(rng.range(0, H));
        img.set(x, y, {0.6f, 0.7f, 1.0f}, 1.0f);
    }
    return img;
}
