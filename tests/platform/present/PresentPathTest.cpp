// How frames reach the window: the choice of present path, and the two paths side by side under
// SDL's dummy driver (where "gpu" is SDL's own software renderer, the same code path as on a
// GPU): the same picture, the same letterbox at every window size, the same pointer mapping,
// in a window and in fullscreen, and a window that shows only with the first finished frame.
#include "platform/present/PresentPath.h"
#include "platform/present/FullscreenToggle.h"
#include "platform/sdl/SdlKit.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

namespace {

TEST(PresentPath, TheEnvironmentValueNamesTheMode) {
    const struct {
        const char* value;
        PresentPath::Mode mode;
    } cases[] = {
        {"software", PresentPath::Mode::Software}, {"Software", PresentPath::Mode::Software},
        {"gpu", PresentPath::Mode::Gpu},           {"GPU", PresentPath::Mode::Gpu},
        {"auto", PresentPath::Mode::Auto},         {"", PresentPath::Mode::Auto},
        {nullptr, PresentPath::Mode::Auto},        {"opengl", PresentPath::Mode::Auto}, // unknown: auto
    };
    for (const auto& c : cases) {
        // A null value stands for an unset variable and cannot be streamed as text, so it gets a
        // label of its own.
        SCOPED_TRACE(c.value ? c.value : "(unset)");
        // Standard error is captured around the call because an unknown value should be reported
        // there, while known and unset ones stay silent.
        testing::internal::CaptureStderr();
        EXPECT_EQ(PresentPath::requested(c.value), c.mode);
        const std::string said = testing::internal::GetCapturedStderr();
        // The null test has to come first: building a std::string from a null pointer is
        // undefined. Of the whole table, just "opengl" must produce a message.
        EXPECT_EQ(said.empty(), c.value == nullptr || std::string(c.value) != "opengl") << said;
    }
}

// The strings are matched by the rasteriser's own name. Looking for LLVM alone would misjudge the
// Radeon entry, whose driver names LLVM as its shader compiler.
TEST(PresentPath, SoftwareRasterisersAreToldFromGpusByTheirRendererString) {
    const struct {
        const char* renderer;
        bool software;
    } cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"softpipe", true},
        {"Software Rasterizer", true},
        {"Mesa DRI swrast", true},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)", false}, // LLVM, not llvmpipe
        {"NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2", false},
        {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.renderer);
        EXPECT_EQ(PresentPath::isSoftwareRasteriser(c.renderer), c.software);
    }
}

TEST(PresentPath, OnlyARenderNodeCountsAsAGpu) {
    namespace fs = std::filesystem;
    // The process id in the name keeps test processes running at the same time out of each other's
    // folder; a leftover from an earlier process with the same id is removed first.
    const fs::path dri = fs::temp_directory_path() / ("kavoryn-dri-" + std::to_string(::getpid()));
    fs::remove_all(dri);
    EXPECT_FALSE(PresentPath::hasRenderNode(dri.string())) << "no folder at all";
    fs::create_directories(dri);
    // The temporary stream is closed at the end of the statement, so the file is already there
    // when the folder is looked at on the next line.
    std::ofstream(dri / "card0").put('x'); // a display controller alone may be a plain framebuffer
    EXPECT_FALSE(PresentPath::hasRenderNode(dri.string()));
    // card0 is still in the folder, so the answer changes because of this file alone. An ordinary
    // file is enough; no real device is needed.
    std::ofstream(dri / "renderD128").put('x');
    EXPECT_TRUE(PresentPath::hasRenderNode(dri.string()));
    fs::remove_all(dri);
}

// One kit on the dummy driver, forced onto a present path.
class PathKit {
  public:
    // Both variables are set before the kit is built and the screen opened, so they can steer
    // either step. The present path is unset again afterwards so that it does not carry over to
    // later tests, while the dummy driver stays in force for the process.
    explicit PathKit(const char* path) {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("KAVORYN_PRESENT", path, 1);
        kit = std::make_unique<SdlKit>();
        int w = 1280, h = 720;
        // The result is stored for the test to assert on, because gtest's ASSERT macros return
        // from the function and cannot be used in a constructor.
        opened = kit->openScreen(w, h);
        unsetenv("KAVORYN_PRESENT");
    }
    ~PathKit() { kit.reset(); }

    // A picture with detail everywhere: colour ramps, single-pixel lines and a one-pixel frame.
    void drawScene() {
        std::uint8_t* px = kit->screenBuffer();
        for (int y = 0; y < 720; ++y)
            for (int x = 0; x < 1280; ++x) {
                std::uint8_t* p = px + (std::size_t(y) * 1280 + x) * 4;
                // The last column and row need their own conditions, since 1279 and 719 are
                // multiples of neither 97 nor 53. Without that white frame extentOf could not find
                // the picture's edges reliably.
                const bool line = x % 97 == 0 || y % 53 == 0 || x == 0 || y == 0 || x == 1279 || y == 719;
                // The divisors keep the ramps within a byte: 1279 / 5 is 255, 719 / 3 is 239 and
                // (1279 + 719) / 8 is 249.
                p[0] = std::uint8_t(line ? 255 : x / 5);
                p[1] = std::uint8_t(line ? 255 : y / 3);
                p[2] = std::uint8_t(line ? 255 : (x + y) / 8);
                p[3] = 0x55; // ignored when shown
            }
        kit->setFont("Tahoma", 24, 700);
        kit->drawText(100, 100, 0xFF00FF00, "Play");
        kit->setFont("Tahoma", 17, 400);
        kit->drawText(600, 400, 0x80FFFFFF, "half-transparent");
        kit->drawText(1250, 700, 0xFFB4FF00, "off the edge"); // clipped at the picture's edge
    }
    void resize(int w, int h) {
        SDL_SetWindowSize(kit->sdlWindow(), w, h);
        kit->update(); // takes in the resize
    }
    // Returns what the active presenter last put on the window, bars included, and sets w and h to
    // its size. A failed read is an EXPECT because a function returning a value cannot use ASSERT.
    std::vector<std::uint32_t> presented(int& w, int& h) {
        std::vector<std::uint32_t> pixels;
        EXPECT_TRUE(kit->activePresenter()->readBack(pixels, w, h));
        return pixels;
    }

    std::unique_ptr<SdlKit> kit;
    bool opened = false;
};

// Where the picture's non-black pixels begin and end (the scene's frame marks its edges).
struct Extent {
    // The starting values lie outside any picture, so the first non-black pixel replaces all four.
    // A wholly black picture keeps right and bottom at -1.
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
};
// The whole 32-bit value is compared with zero, so the presenters must read bars back with the
// unused top byte clear as well, or the bars would count as picture.
Extent extentOf(const std::vector<std::uint32_t>& pixels, int w, int h) {
    Extent e;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (pixels[std::size_t(y) * w + x] != 0) {
                e.left = std::min(e.left, x), e.right = std::max(e.right, x);
                e.top = std::min(e.top, y), e.bottom = std::max(e.bottom, y);
            }
    return e;
}

TEST(PresentPaths, BothShowTheSamePictureAtEverySize) {
    // Both kits live side by side, each having read its own forced path while it was being built.
    PathKit software("software"), gpu("gpu");
    ASSERT_TRUE(software.opened && gpu.opened);
    // The names are checked first: if one path had quietly fallen back to the other, the
    // comparison below would compare a path with itself and prove nothing.
    ASSERT_STREQ(software.kit->activePresenter()->name(), "software");
    ASSERT_STREQ(gpu.kit->activePresenter()->name(), "gpu");
    const struct {
        const char* name;
        int w, h;
    } sizes[] = {
        {"the buffer's own size", 1280, 720},
        {"enlarged", 1600, 900},
        {"reduced", 960, 540},
        {"bars above and below", 1000, 700},
        {"bars left and right", 1500, 720},
    };
    for (const auto& size : sizes) {
        SCOPED_TRACE(size.name);
        // Index 0 is the software path and index 1 the gpu path, following the order of the loop
        // below.
        std::vector<std::uint32_t> shown[2];
        int w[2], h[2];
        int i = 0;
        for (PathKit* k : {&software, &gpu}) {
            // resize runs an update of its own, so the scene is drawn after it and shown by the
            // update that follows.
            k->resize(size.w, size.h);
            k->drawScene();
            const std::uint8_t* buffer = k->kit->screenBuffer();
            // A copy, not the pointer, because the check after update needs the bytes as they were
            // before presenting.
            const std::vector<std::uint8_t> drawn(buffer, buffer + 1280 * 720 * 4);
            ASSERT_TRUE(k->kit->update());
            EXPECT_TRUE(std::equal(drawn.begin(), drawn.end(), k->kit->screenBuffer()))
                << "texts are laid over the picture, never into the game's buffer";
            shown[i] = k->presented(w[i], h[i]);
            ++i;
        }
        // These sizes are asserted, not merely expected: the pixel loop below walks the first
        // picture's length and indexes the second with it.
        ASSERT_EQ(w[0], size.w);
        ASSERT_EQ(h[0], size.h);
        ASSERT_EQ(w[1], size.w);
        ASSERT_EQ(h[1], size.h);
        const Letterbox box(1280, 720, size.w, size.h);
        // The software path is held against the letterbox, and the gpu path against the software
        // one, so both must agree with the same box.
        const Extent a = extentOf(shown[0], w[0], h[0]), b = extentOf(shown[1], w[1], h[1]);
        EXPECT_EQ(a.left, box.x);
        EXPECT_EQ(a.top, box.y);
        EXPECT_EQ(a.right, box.x + box.width - 1);
        EXPECT_EQ(a.bottom, box.y + box.height - 1);
        EXPECT_EQ(b.left, a.left);
        EXPECT_EQ(b.top, a.top);
        EXPECT_EQ(b.right, a.right);
        EXPECT_EQ(b.bottom, a.bottom);
        // Unscaled, both are exact; scaled, a filter may round a pixel's position or colour its
        // own way, but the pictures agree nearly everywhere.
        std::size_t differ = 0;
        // A pixel counts by its worst channel. The shifts 0, 8 and 16 cover the three colour bytes
        // and leave the top byte out.
        for (std::size_t p = 0; p < shown[0].size(); ++p) {
            const std::uint32_t x = shown[0][p], y = shown[1][p];
            int worst = 0;
            for (int s = 0; s < 24; s += 8)
                worst = std::max(worst, std::abs(int((x >> s) & 255) - int((y >> s) & 255)));
            // Unscaled, a difference of one level already counts; scaled, a channel may be off by
            // up to 8 levels before its pixel does.
            if (worst > (box.unscaled() ? 0 : 8))
                ++differ;
        }
        if (box.unscaled()) {
            EXPECT_EQ(differ, 0u);
            // And exactly the buffer, with the texts over it.
            auto at = [&](int x, int y) { return shown[0][std::size_t(box.y + y) * w[0] + box.x + x]; };
            // Column 97 is one of the scene's white lines, and the top byte reads back as zero.
            EXPECT_EQ(at(97, 300), 0xFFFFFFu);
            // This point is on no line, so it shows the ramps: 98 / 5 = 19, 301 / 3 = 100 and 399
            // / 8 = 49, with the buffer's first byte in the lowest bits. Swapped channels would
            // fail here.
            EXPECT_EQ(at(98, 301), std::uint32_t((98 / 5) << 0 | (301 / 3) << 8 | ((98 + 301) / 8) << 16));
        } else {
            // At most one pixel in fifty may differ: for 960 x 540 that is fewer than 10368 of
            // 518400.
            EXPECT_LT(differ, shown[0].size() / 50) << differ << " pixels differ";
        }
    }
}

TEST(PresentPaths, BothMapThePointerTheSameWayIntoTheBuffer) {
    for (const char* path : {"software", "gpu"}) {
        SCOPED_TRACE(path);
        PathKit k(path);
        ASSERT_TRUE(k.opened);
        k.kit->update();
        k.kit->update();
        // The pointer is asked for through kit(), so this kit has to be the installed one. It is
        // taken out again at the end of the pass, before k is destroyed, so that kit() is not left
        // pointing at a dead object.
        installKit(k.kit.get());
        // At 1600 x 900 the scale is 1.25, so window x 5 becomes 4 and 1599 becomes 1279. At 1500
        // x 720 the side bars are 110 wide, so x 100 falls in the left bar and clamps to 0, while
        // 1400 is 1290 into the picture and clamps to 1279. At 1000 x 700 the same happens
        // vertically for y 10 and 690.
        const struct {
            int w, h, windowX, windowY, bufferX, bufferY;
        } cases[] = {
            {1280, 720, 0, 0, 0, 0},           {1280, 720, 1279, 719, 1279, 719},
            {1280, 720, 640, 360, 640, 360},   {1600, 900, 800, 450, 640, 360},
            {1600, 900, 1599, 899, 1279, 719}, {1600, 900, 5, 5, 4, 4},
            {1000, 700, 500, 350, 640, 360},   {1000, 700, 300, 10, 384, 0},
            {1000, 700, 300, 690, 384, 719},   {1500, 720, 100, 300, 0, 300},
            {1500, 720, 110, 300, 0, 300},     {1500, 720, 1400, 300, 1279, 300},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " at " +
                         std::to_string(c.windowX) + "," + std::to_string(c.windowY));
            // The resize must be taken in before the pointer is read, since the mapping depends on
            // the letterbox of the current window size.
            k.resize(c.w, c.h);
            SDL_WarpMouseInWindow(k.kit->sdlWindow(), c.windowX, c.windowY);
            MouseState mouse;
            kit().mouseState(mouse);
            EXPECT_EQ(mouse.x, c.bufferX);
            EXPECT_EQ(mouse.y, c.bufferY);
        }
        installKit(nullptr);
    }
}

// Queues a key press for the kit's next update to handle; SDL copies the event, so the local may
// go. No release follows, and the toggle test expects the key to read as held afterwards.
void pushKey(SDL_Keycode key, SDL_Scancode scancode, Uint16 mod) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.keysym.sym = key;
    e.key.keysym.scancode = scancode;
    e.key.keysym.mod = mod;
    SDL_PushEvent(&e);
}

TEST(PresentPaths, F11AndAltEnterToggleFullscreenWithTheSameLetterboxAndAim) {
    for (const char* path : {"software", "gpu"}) {
        SCOPED_TRACE(path);
        PathKit k(path);
        ASSERT_TRUE(k.opened);
        SDL_Window* window = k.kit->sdlWindow();
        k.kit->update();
        k.kit->update();
        installKit(k.kit.get());
        SDL_Rect display;
        ASSERT_EQ(SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(window), &display), 0);
        int windowedW = 0, windowedH = 0;
        // Remembered before the first toggle, so that leaving fullscreen can be checked to restore
        // this very size.
        SDL_GetWindowSize(window, &windowedW, &windowedH);

        // The steps share one window and build on each other: fullscreenAfter is the state reached
        // so far, not the effect of that key alone. Ctrl+Alt+Enter expects true because the F11
        // before it went fullscreen, so moving a row changes what its neighbours should expect.
        const struct {
            const char* name;
            SDL_Keycode key;
            SDL_Scancode scancode;
            Uint16 mod;
            bool fullscreenAfter;
        } steps[] = {
            {"Enter alone is the game's", SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_NONE, false},
            {"F11 in", SDLK_F11, SDL_SCANCODE_F11, KMOD_NONE, true},
            {"Ctrl+Alt+Enter is not the toggle", SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_LALT | KMOD_LCTRL,
             true},
            {"Alt+Enter out", SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_LALT, false},
            {"Alt+keypad Enter in", SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, KMOD_RALT, true},
            {"F11 out", SDLK_F11, SDL_SCANCODE_F11, KMOD_NONE, false},
        };
        for (const auto& step : steps) {
            SCOPED_TRACE(step.name);
            pushKey(step.key, step.scancode, step.mod);
            ASSERT_TRUE(k.kit->update()) << "the toggle never ends the frame loop";
            EXPECT_EQ(FullscreenToggle::isFullscreen(window), step.fullscreenAfter);
            int w = 0, h = 0;
            SDL_GetWindowSize(window, &w, &h);
            EXPECT_EQ(w, step.fullscreenAfter ? display.w : windowedW);
            EXPECT_EQ(h, step.fullscreenAfter ? display.h : windowedH);
            // The picture letterboxed in whatever the window is now, and the pointer on it.
            k.drawScene();
            ASSERT_TRUE(k.kit->update());
            int shownW = 0, shownH = 0;
            const std::vector<std::uint32_t> shown = k.presented(shownW, shownH);
            // The box is computed from the size read back, so it follows the window through the
            // toggle.
            const Letterbox box(1280, 720, shownW, shownH);
            const Extent e = extentOf(shown, shownW, shownH);
            EXPECT_EQ(e.left, box.x);
            EXPECT_EQ(e.top, box.y);
            EXPECT_EQ(e.bottom, box.y + box.height - 1);
            // The target is the middle of the picture's bottom row. That is buffer row 719
            // exactly, and column 640 give or take one for the rounding of the scale.
            SDL_WarpMouseInWindow(window, box.x + box.width / 2, box.y + box.height - 1);
            MouseState mouse;
            kit().mouseState(mouse);
            EXPECT_NEAR(mouse.x, 640, 1);
            EXPECT_EQ(mouse.y, 719);
            // The keys reach the game as ever.
            std::uint8_t keys[kKeyCount];
            kit().keyboardState(keys);
            // The key that toggled the window must still be reported to the game. Main and keypad
            // Enter share the virtual key 0x0D.
            EXPECT_EQ(keys[step.key == SDLK_F11 ? 0x7A : 0x0D], 1) << "F11 or Enter, as virtual keys";
        }
        installKit(nullptr);
    }
}

TEST(PresentPaths, TheWindowShowsWithTheFirstFinishedFrame) {
    for (const char* path : {"software", "gpu"}) {
        SCOPED_TRACE(path);
        PathKit k(path);
        ASSERT_TRUE(k.opened);
        SDL_Window* window = k.kit->sdlWindow();
        EXPECT_TRUE(SDL_GetWindowFlags(window) & SDL_WINDOW_HIDDEN) << "nothing to show while the game loads";
        // An update with nothing drawn yet must leave the window hidden. PathKit's resize is not
        // used in this test because it calls update itself.
        ASSERT_TRUE(k.kit->update()); // before the game's first frame
        EXPECT_TRUE(SDL_GetWindowFlags(window) & SDL_WINDOW_HIDDEN);
        k.drawScene();
        ASSERT_TRUE(k.kit->update()); // the first frame, finished
        EXPECT_TRUE(SDL_GetWindowFlags(window) & SDL_WINDOW_SHOWN);
        int w = 0, h = 0;
        const std::vector<std::uint32_t> shown = k.presented(w, h);
        // The window has the buffer's shape, so there are no bars and the scene's white frame
        // reaches the last column. A black picture would give -1 here.
        EXPECT_EQ(extentOf(shown, w, h).right, w - 1) << "and it shows that frame";
    }
}

} // namespace
