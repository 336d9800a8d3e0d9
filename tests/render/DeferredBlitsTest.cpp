// The menus' pictures kept while nobody sees the frames: whatever order of kept pictures, game
// frames and writes at once, the buffer must end as drawing every call at once leaves it.
#include "render/DeferredBlits.h"
#include "render/DrawFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Each case is a list of drawing steps played twice from the same starting bytes: once with
// Draw::pixelWrites on throughout, once with it off for the unseen part, after which both buffers
// must match byte for byte. SetUp makes the pictures, apply turns one step into Draw calls, and
// run plays a whole case on a Draw of its own and returns a copy of the screen. The other two
// tests drive the fixture's draw directly. pixelWrites is static and shared by them all, so
// whoever turns it off must turn it on again.
struct Step {
    enum Kind { Opaque, Alpha, Clear, Pixel, GameFrame } kind;
    int image = 0; // into the test's pictures; GameFrame: the sprite drawn after its clear
    // Clear ignores the position, and Pixel cuts it to whole numbers.
    float x = 0, y = 0;
};

struct Case {
    const char* name;
    std::vector<Step> unseen; // with pixelWrites off
    std::vector<Step> seen;   // then with it on
    // Checked only when true; false makes no claim that nothing was dropped.
    bool dropsSome;           // a full-screen picture made some kept ones needless
    bool menusLetGo = false;  // the test drops its own holds on the pictures before the seen steps
};

class DeferredBlitsTest : public DrawFixture {
  protected:
    void SetUp() override {
        DrawFixture::SetUp();
        // Two backgrounds whose alpha bytes vary, so a lost opaque picture shows under a clear.
        pictures.push_back(makeImage(1280, 720, [](int c, int r) {
            // The sum wraps at 256. A clear zeroes the colours but keeps alpha, so alpha alone
            // still tells which background lay beneath.
            return Bgra{std::uint8_t(c), std::uint8_t(r), 7, std::uint8_t(c * 3 + r)};
        }));
        pictures.push_back(makeImage(1280, 720, [](int c, int r) {
            return Bgra{std::uint8_t(r), 99, std::uint8_t(c), std::uint8_t(255 - r)};
        }));
        pictures.push_back(makeImage(50, 30, [](int c, int r) {
            // Alpha runs from 0 in column 0 to 245 in column 49, never 255, so what lies under the
            // box always shows through and a wrong order changes the bytes.
            return Bgra{200, std::uint8_t(c * 5), std::uint8_t(r * 8), std::uint8_t(c * 5 % 256)};
        }));
        pictures.push_back(makeImage(40, 20, positionColour));
        sprite = game->add(makeImage(16, 16, [](int c, int r) {
            return Bgra{9, std::uint8_t(c * 16), 200, std::uint8_t(r * 16)};
        }));
    }
    void TearDown() override {
        // The flag outlives the test, so it goes back on even when an assertion ended the test
        // early.
        Draw::pixelWrites = true;
        DrawFixture::TearDown();
    }

    void apply(Draw& d, const Step& s, std::vector<std::shared_ptr<Asset>>& images) {
        switch (s.kind) {
        case Step::Opaque:
            d.blitOpaque(s.x, s.y, images[std::size_t(s.image)]);
            break;
        case Step::Alpha:
            d.blitAlpha(s.x, s.y, images[std::size_t(s.image)]);
            break;
        case Step::Clear:
            d.clear();
            break;
        case Step::Pixel:
            d.setPixel(int(s.x), int(s.y), 1, 2, 3);
            break;
        case Step::GameFrame:
            // The clear sits inside the recorded frame and leaves alpha alone, so the result
            // depends on the alpha of whatever was drawn before it.
            d.beginFrame();
            d.clear();
            d.drawSprite(s.x, s.y, 16, 16, sprite, 0.0f, 0);
            d.finishFrame();
            break;
        }
    }

    // The buffer after the case's steps, once its Draw is gone; pixelWrites off for the unseen
    // steps when deferring, else on throughout (the plain way).
    std::vector<std::uint8_t> run(const Case& c, bool deferring) {
        std::vector<std::shared_ptr<Asset>> images = pictures; // the "menus'" holds
        {
            // The inner scope destroys this Draw before the screen is copied. The last case has no
            // seen steps, so its kept pictures must have reached the buffer by then.
            Draw d(game);
            std::memset(headless.screen.data(), 0x5A, headless.screen.size());
            Draw::pixelWrites = !deferring;
            for (const Step& s : c.unseen)
                apply(d, s, images);
            if (c.menusLetGo) {
                pictures.clear(); // the fixture's holds go too, for this run
                // Reset rather than cleared: the seen steps still index this list, and a null
                // picture draws nothing in either run.
                for (auto& image : images)
                    image.reset();
            }
            Draw::pixelWrites = true;
            for (const Step& s : c.seen)
                apply(d, s, images);
        }
        return headless.screen;
    }

    std::vector<std::shared_ptr<Asset>> pictures;
    int sprite = 0;
};

// Indexes into pictures, so they must follow the order of the push_back calls in SetUp.
constexpr int kBackground = 0, kOtherBackground = 1, kBox = 2, kSmallOpaque = 3;

} // namespace

TEST_F(DeferredBlitsTest, TheBufferEndsAsDrawingEveryCallAtOnceLeavesIt) {
    using S = Step;
    // Positions are chosen so that a mistake shows. The background at x = 3 leaves columns 0 to 2
    // of the earlier one visible, so dropping that one would change them. The box at (90, 70)
    // spans columns 90 to 139 and rows 70 to 99, overlapping the small picture at (100, 80). The
    // pixel at (10, 10) lies inside the box at (0, 0), so it must land after it.
    const std::vector<Case> cases = {
        {"a menu frame after menu frames: each background covers the last frame",
         {{S::Opaque, kBackground},
          {S::Alpha, kBox, 300, 200},
          {S::Opaque, kOtherBackground},
          {S::Alpha, kBox, 600.4f, 100}},
         {{S::Opaque, kBackground}, {S::Alpha, kBox, 10, 10}},
         true},
        {"a game frame after the menus keeps the last background's alpha under its clear",
         {{S::Opaque, kOtherBackground},
          {S::Alpha, kBox, 300, 200},
          {S::Opaque, kBackground},
          {S::Alpha, kBox, 20, 690}},
         {{S::GameFrame, 0, 640, 360}},
         true},
        {"unseen game frames between the menus and the seen one",
         {{S::Opaque, kBackground},
          {S::Alpha, kBox, 5, 5},
          {S::GameFrame, 0, 100, 100},
          {S::GameFrame, 0, 120, 100}},
         {{S::GameFrame, 0, 140, 100}},
         false},
        {"a pause menu between games",
         {{S::Opaque, kBackground},
          {S::GameFrame, 0, 100, 100},
          {S::Opaque, kOtherBackground},
          {S::Alpha, kBox, 5, 5},
          {S::Opaque, kOtherBackground},
          {S::GameFrame, 0, 300, 100}},
         {{S::GameFrame, 0, 310, 100}},
         true},
        {"an opaque picture short of the screen covers nothing",
         {{S::Opaque, kBackground}, {S::Opaque, kSmallOpaque, 100, 80}, {S::Alpha, kBox, 90, 70}},
         {{S::Clear}},
         false},
        {"a background off the corner is not taken for a cover",
         {{S::Opaque, kBackground}, {S::Opaque, kOtherBackground, 3, 0}},
         {{S::Alpha, kBox, 0, 0}},
         false},
        {"a write at once while unseen goes after the kept pictures",
         {{S::Opaque, kBackground},
          {S::Alpha, kBox, 0, 0},
          {S::Pixel, 0, 10, 10},
          {S::Clear},
          {S::Alpha, kBox, 7, 7}},
         {{S::Alpha, kBox, 8, 8}},
         false},
        {"pictures whose menu let go of them are still drawn",
         {{S::Opaque, kOtherBackground}, {S::Alpha, kBox, 640, 360}},
         {{S::Alpha, kBox, 600, 300}},
         false,
         true},
        {"playback stopping in the menus leaves what they drew",
         {{S::GameFrame, 0, 10, 10}, {S::Opaque, kBackground}, {S::Alpha, kBox, 33, 44}},
         {},
         false},
    };
    const std::vector<std::shared_ptr<Asset>> all = pictures;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A run may have emptied pictures, so each starts from the full list.
        pictures = all;
        const std::vector<std::uint8_t> plain = run(c, false);
        pictures = all;
        // The count is a running total; reading it after the plain run leaves only the deferring
        // run's drops in the difference.
        const std::size_t droppedBefore = DeferredBlits::droppedCount();
        const std::vector<std::uint8_t> kept = run(c, true);
        if (c.dropsSome) {
            EXPECT_GT(DeferredBlits::droppedCount(), droppedBefore) << "nothing was left unwritten";
        }
        ASSERT_EQ(plain.size(), kept.size());
        for (std::size_t i = 0; i < plain.size(); ++i) {
            if (plain[i] == kept[i])
                continue;
            // Byte 5126, for example, is in pixel 1281, reported as (1, 1) byte 2, its red.
            ADD_FAILURE() << "first difference at pixel (" << i / 4 % 1280 << ", " << i / 4 / 1280
                          << ") byte " << i % 4 << ": expected " << int(plain[i]) << ", got " << int(kept[i]);
            break;
        }
    }
}

TEST_F(DeferredBlitsTest, NothingIsKeptWhileAFrameIsSeenOrRecorded) {
    std::shared_ptr<Asset> background = pictures[kBackground];
    draw->blitOpaque(0, 0, background);
    const std::uint32_t drawn = 0x15070605u; // column 5, row 6: alpha 5 x 3 + 6, red 7, green 6, blue 5
    EXPECT_EQ(pixel(5, 6), drawn) << "written at once when seen";
    Draw::pixelWrites = false;
    draw->beginFrame();
    // Had this been written, pixel (5, 6) would read 0xF9056306.
    draw->blitOpaque(0, 0, pictures[kOtherBackground]); // a recorded frame nobody sees: dropped as before
    draw->finishFrame();
    EXPECT_EQ(pixel(5, 6), drawn);
    Draw::pixelWrites = true;
}

TEST_F(DeferredBlitsTest, AnImageWithoutPixelsDrawsNothing) {
    fillScreen(0x11);
    auto empty = std::make_shared<Asset>();
    for (bool seen : {true, false}) {
        SCOPED_TRACE(seen ? "seen" : "unseen");
        Draw::pixelWrites = seen;
        draw->blitOpaque(0, 0, empty);
        draw->blitAlpha(0, 0, empty);
        draw->blitOpaque(0, 0, std::shared_ptr<Asset>());
        // Back on before the clear, so the clear is written at once. Alpha survives it, so a
        // picture drawn by mistake would still show as something other than 0x11.
        Draw::pixelWrites = true;
        draw->clear();
        EXPECT_EQ(pixel(0, 0), 0x11000000u);
    }
}
