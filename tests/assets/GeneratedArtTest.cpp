// The committed art under data/images, read through the game's own PNG loader: every file the game
// loads is there, at the size the game reads out of it, with alpha where it is blended, and
// pointing the way the game turns it.
#include "platform/kit/ImageLoader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

namespace {

struct Picture {
    int width = 0, height = 0;
    std::unique_ptr<std::uint8_t[]> pixels; // B, G, R, A

    bool load(const std::string& name) {
        return loadPngFile(std::string(KAVORYN_DATA_DIR) + "/images/" + name, pixels, width, height);
    }
    const std::uint8_t* at(int x, int y) const { return &pixels[(std::size_t(y) * width + x) * 4]; }
    int alpha(int x, int y) const { return at(x, y)[3]; }
    // Light reaching the eye: the brightest channel weighted by alpha.
    int light(int x, int y) const {
        const std::uint8_t* p = at(x, y);
        return std::max({p[0], p[1], p[2]}) * p[3] / 255;
    }
};

struct Expected {
    const char* name;
    int minWidth, maxWidth, minHeight, maxHeight;
    bool blended; // drawn with alpha: must have transparent pixels and visible ones
};

TEST(GeneratedArt, EveryImageLoadsAtTheSizeTheGameReads) {
    const Expected table[] = {
        {"bullet.png", 16, 16, 16, 16, true},
        {"particle_purple.png", 4, 4, 4, 4, true},
        {"particle_blue.png", 4, 4, 4, 4, true},
        {"particle_green.png", 4, 4, 4, 4, true},
        {"particle_orange.png", 4, 4, 4, 4, true},
        {"particle_bullet.png", 4, 4, 4, 4, true},
        {"particle_vyxdeath.png", 4, 4, 4, 4, true},
        {"particle_trail.png", 128, 128, 4, 4, false},
        {"Vyx.png", 32, 32, 32, 32, true},
        {"enemy_blue.png", 32, 32, 32, 32, true},
        {"enemy_purple.png", 32, 32, 32, 32, true},
        {"enemy_purple_mini.png", 8, 8, 8, 8, true},
        {"enemy_orange.png", 32, 32, 32, 32, true},
        {"bg_parallax.png", 1, 1280, 1, 720, false},
        {"main_menu_bg.png", 1280, 1280, 720, 720, false},
        {"select_menu_bg.png", 1280, 1280, 720, 720, false},
        {"main_menu_active.png", 260, 340, 44, 72, true},
        {"main_menu_nonactive.png", 260, 340, 44, 72, true},
        {"select_menu_active.png", 380, 460, 150, 210, true},
        {"select_menu_nonactive.png", 380, 460, 150, 210, true},
        {"nav_updown.png", 32, 64, 24, 40, true},
        {"nav_leftright.png", 32, 64, 24, 40, true},
        {"controller/facebutton_a.png", 24, 40, 24, 40, true},
        {"menu_help_control.png", 400, 1040, 200, 500, true},
    };
    for (const Expected& e : table) {
        SCOPED_TRACE(e.name);
        Picture p;
        ASSERT_TRUE(p.load(e.name));
        EXPECT_GE(p.width, e.minWidth);
        EXPECT_LE(p.width, e.maxWidth);
        EXPECT_GE(p.height, e.minHeight);
        EXPECT_LE(p.height, e.maxHeight);
        if (!e.blended)
            continue;
        // Blended art sits on the screen: see-through somewhere (a corner at least), visible
        // somewhere else.
        int clear = 0, solid = 0;
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x) {
                clear += p.alpha(x, y) < 16;
                solid += p.alpha(x, y) >= 200;
            }
        EXPECT_GT(clear, 0) << "nothing transparent";
        EXPECT_GT(solid, 0) << "nothing visible";
    }
}

TEST(GeneratedArt, FullScreenBackgroundsAreOpaque) {
    for (const char* name : {"main_menu_bg.png", "select_menu_bg.png"}) {
        SCOPED_TRACE(name);
        Picture p;
        ASSERT_TRUE(p.load(name));
        for (int y = 0; y < p.height; y += 7)
            for (int x = 0; x < p.width; x += 7)
                ASSERT_EQ(p.alpha(x, y), 255) << x << "," << y;
    }
}

// A trail particle is a 2 x 2 box reading the first four pixels of its 4 x 4 frame, that is the
// frame's top row: each of the 32 frames must carry its colour there, dimming from the first frame
// (white-hot) to the last (a faint ember).
TEST(GeneratedArt, TrailFramesCarryTheirColourInTheTopRowAndFade) {
    Picture p;
    ASSERT_TRUE(p.load("particle_trail.png"));
    ASSERT_EQ(p.width, 128);
    int previous = 256 * 4;
    for (int frame = 0; frame < 32; ++frame) {
        SCOPED_TRACE("frame " + std::to_string(frame));
        int light = 0;
        for (int i = 0; i < 4; ++i) {
            EXPECT_GT(p.alpha(frame * 4 + i, 0), 0);
            light += p.light(frame * 4 + i, 0);
        }
        EXPECT_LE(light, previous);
        previous = light;
    }
    const std::uint8_t* first = p.at(0, 0);
    EXPECT_GE(first[2], 240); // red: hot
    EXPECT_GE(first[1], 200); // green: toward yellow-white
    EXPECT_LT(p.light(124, 0) * 4, p.light(0, 0)) << "the last frame is a faint ember";
}

// The ship and enemies are turned to their heading, so they face +x; the bolt and sparks are turned
// by heading + 1.5 rad, so they point toward row 0.
TEST(GeneratedArt, ShapesPointTheWayTheGameTurnsThem) {
    Picture ship;
    ASSERT_TRUE(ship.load("Vyx.png"));
    int noseX = -1, noseY = -1;
    for (int x = ship.width - 1; x >= 0 && noseX < 0; --x)
        for (int y = 0; y < ship.height; ++y)
            if (ship.alpha(x, y) >= 200) {
                noseX = x;
                noseY = y;
                break;
            }
    EXPECT_GE(noseX, 26) << "the nose reaches the right edge";
    EXPECT_NEAR(noseY, 16, 2) << "the nose is on the midline";

    Picture bolt;
    ASSERT_TRUE(bolt.load("bullet.png"));
    int left = 99, right = -1, top = 99, bottom = -1;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            if (bolt.alpha(x, y) >= 128) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    EXPECT_GT(bottom - top, 2 * (right - left)) << "the bolt is a vertical needle";

    for (const char* spark : {"particle_purple.png", "particle_blue.png", "particle_green.png",
                              "particle_orange.png", "particle_bullet.png", "particle_vyxdeath.png"}) {
        SCOPED_TRACE(spark);
        Picture p;
        ASSERT_TRUE(p.load(spark));
        int head = 0, tail = 0;
        for (int x = 0; x < 4; ++x) {
            head += p.light(x, 0);
            tail += p.light(x, 3);
        }
        EXPECT_GT(head, tail) << "a spark's bright head is its top row";
    }
}

} // namespace
