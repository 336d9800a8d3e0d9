// The glow as the kit presents it: off, both paths show exactly what they showed before it
// existed (the GPU path's OpenGL renderer after the glow was on too); on, the software path shows the buffer
// plus Glow's light with the texts sharp over it, the GPU path (SDL's OpenGL renderer, through Mesa under the
// offscreen driver) the same within kGpuTolerance; the game's buffer is never written; F10 toggles it and the
// game never sees F10.
#include "platform/present/Glow.h"
#include "platform/present/GpuPresenter.h"
#include "platform/sdl/SdlKeyMap.h"
#include "platform/sdl/SdlKit.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kW = 1280, kH = 720;
// Steps per channel the GPU's picture may differ from ours: its linear filter and blends round
// at each of its draws in their own way (Mesa's llvmpipe: at most 3, 99 % within 1).
constexpr int kGpuTolerance = 4;

// An arena-like picture: a dim grid, bright lines, sparks and a saturated blob.
std::vector<std::uint8_t> scene() {
    std::vector<std::uint8_t> pixels(std::size_t(kW) * kH * 4);
    std::uint8_t* px = pixels.data();
    std::mt19937 random(3);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            std::uint8_t* p = px + (std::size_t(y) * kW + x) * 4;
            const bool grid = x % 40 == 0 || y % 40 == 0;
            p[0] = grid ? 110 : 0, p[1] = grid ? 50 : 0, p[2] = grid ? 90 : 0, p[3] = 0x55;
        }
    auto set = [&](int x, int y, std::uint8_t b, std::uint8_t g, std::uint8_t r) {
        std::uint8_t* p = px + (std::size_t(y) * kW + x) * 4;
        p[0] = b, p[1] = g, p[2] = r;
    };
    for (int x = 100; x < 1180; ++x)
        set(x, 200 + x / 20, 255, 255, 255);
    for (int y = 300; y < 600; ++y)
        set(900, y, 255, 230, 0);
    for (int i = 0; i < 400; ++i)
        set(int(random() % kW), int(random() % kH), 40, 230, 255);
    for (int y = 500; y < 530; ++y)
        for (int x = 300; x < 340; ++x)
            set(x, y, 250, 60, 240);
    return pixels;
}

class GlowKit {
  public:
    GlowKit(const char* driver, const char* path) {
        setenv("SDL_VIDEODRIVER", driver, 1);
        setenv("KAVORYN_PRESENT", path, 1);
        kit = std::make_unique<SdlKit>();
        int w = kW, h = kH;
        opened = kit->openScreen(w, h);
        unsetenv("KAVORYN_PRESENT");
        // At the buffer's own size (the dummy screen is smaller, so the window opens reduced);
        // the update is the one before the game's first frame.
        if (opened)
            resize(kW, kH);
    }
    ~GlowKit() {
        kit.reset();
        setenv("SDL_VIDEODRIVER", "dummy", 1);
    }
    // The scene, and a text over the lit yellow line when withText.
    void drawScene(bool withText) {
        const std::vector<std::uint8_t> pixels = scene();
        std::copy(pixels.begin(), pixels.end(), kit->screenBuffer());
        if (withText) {
            kit->setFont("Tahoma", 24, 700);
            kit->drawText(880, 400, 0xFF00FF00, "Play");
        }
    }
    std::vector<std::uint32_t> shown() {
        std::vector<std::uint32_t> pixels;
        int w = 0, h = 0;
        EXPECT_TRUE(kit->activePresenter()->readBack(pixels, w, h));
        return pixels;
    }
    void resize(int w, int h) {
        SDL_SetWindowSize(kit->sdlWindow(), w, h);
        kit->update();
    }

    std::unique_ptr<SdlKit> kit;
    bool opened = false;
};

// The buffer with Glow's light, as 0x00RRGGBB: what the software path must show.
std::vector<std::uint32_t> expectedLit(const std::uint8_t* buffer) {
    Glow glow(kW, kH);
    std::vector<std::uint8_t> out(std::size_t(kW) * kH * 4);
    const GlowSteps& plain = GlowSteps::forTier(GlowSteps::Tier::Plain);
    glow.gather(buffer, kW * 4, plain);
    glow.addOnto(buffer, kW * 4, out.data(), kW * 4, plain);
    std::vector<std::uint32_t> pixels(std::size_t(kW) * kH);
    for (std::size_t p = 0; p < pixels.size(); ++p)
        pixels[p] = std::uint32_t(out[4 * p]) | std::uint32_t(out[4 * p + 1]) << 8 |
                    std::uint32_t(out[4 * p + 2]) << 16;
    return pixels;
}

int channelDifference(std::uint32_t a, std::uint32_t b) {
    int worst = 0;
    for (int s = 0; s < 24; s += 8)
        worst = std::max(worst, std::abs(int((a >> s) & 255) - int((b >> s) & 255)));
    return worst;
}

TEST(GlowPresent, OffShowsExactlyWhatEachPathShowedWithoutIt) {
    const struct {
        const char* name;
        int w, h;
    } sizes[] = {{"the buffer's own size", kW, kH}, {"enlarged", 1600, 900}, {"reduced", 960, 540}};
    for (const char* path : {"software", "gpu"}) {
        GlowKit never("dummy", path);
        ASSERT_TRUE(never.opened);
        GlowKit toggled("dummy", path);
        // Turned on (where the path can) and off again before every frame shown.
        toggled.kit->setGlow(true);
        for (const auto& size : sizes) {
            SCOPED_TRACE(std::string(path) + ", " + size.name);
            never.resize(size.w, size.h);
            toggled.resize(size.w, size.h);
            std::vector<std::uint32_t> shown[2];
            int i = 0;
            for (GlowKit* k : {&never, &toggled}) {
                k->drawScene(true);
                if (k == &toggled) {
                    ASSERT_TRUE(k->kit->update());
                    k->kit->setGlow(false);
                    EXPECT_FALSE(k->kit->glowing());
                    k->drawScene(true);
                }
                ASSERT_TRUE(k->kit->update());
                shown[i++] = k->shown();
            }
            EXPECT_TRUE(shown[0] == shown[1]) << "glow off must leave no trace";
            if (size.w == kW) {
                // And at the buffer's own size, the buffer itself but for the text.
                const std::uint8_t* b = never.kit->screenBuffer();
                std::size_t differ = 0;
                for (int y = 0; y < kH; ++y)
                    for (int x = 0; x < kW; ++x) {
                        if (x >= 880 && x < 960 && y >= 395 && y < 440)
                            continue;
                        const std::uint8_t* p = b + (std::size_t(y) * kW + x) * 4;
                        differ += shown[0][std::size_t(y) * kW + x] !=
                                  (std::uint32_t(p[2]) << 16 | p[1] << 8 | p[0]);
                    }
                EXPECT_EQ(differ, 0u);
            }
            toggled.kit->setGlow(true);
        }
    }
}

TEST(GlowPresent, TheSoftwarePathShowsTheBufferPlusTheLightWithTextsSharpOverIt) {
    GlowKit k("dummy", "software");
    ASSERT_TRUE(k.opened);
    ASSERT_TRUE(k.kit->setGlow(true));
    k.drawScene(true);
    const std::vector<std::uint8_t> drawn(k.kit->screenBuffer(),
                                          k.kit->screenBuffer() + std::size_t(kW) * kH * 4);
    const std::vector<std::uint32_t> expected = expectedLit(drawn.data());
    ASSERT_TRUE(k.kit->update());
    EXPECT_TRUE(std::equal(drawn.begin(), drawn.end(), k.kit->screenBuffer()))
        << "the game's buffer is never written";
    const std::vector<std::uint32_t> shown = k.shown();
    ASSERT_EQ(shown.size(), expected.size());
    std::size_t differ = 0, textGreen = 0, lit = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const std::size_t p = std::size_t(y) * kW + x;
            const bool underText = x >= 880 && x < 960 && y >= 395 && y < 440;
            if (underText)
                textGreen += shown[p] == 0x00FF00u;
            else
                differ += shown[p] != expected[p];
            lit +=
                expected[p] != (std::uint32_t(drawn[4 * p]) | drawn[4 * p + 1] << 8 | drawn[4 * p + 2] << 16);
        }
    EXPECT_EQ(differ, 0u) << "outside the text, exactly the buffer plus the light";
    EXPECT_GT(lit, 100000u) << "and the light really shows";
    EXPECT_GT(textGreen, 30u) << "the text's solid pixels are its own green, not blurred or lit";
}

TEST(GlowPresent, TheGpuPathShowsTheSamePictureWithinTheToleranceAndNoTraceWhenOff) {
    // A GpuPresenter of its own on a window of exactly the buffer's size: the offscreen driver
    // cannot resize its OpenGL surface after the kit opened its window smaller.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_Window* window = SDL_CreateWindow("glow", 0, 0, kW, kH, SDL_WINDOW_HIDDEN);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    {
        std::unique_ptr<GpuPresenter> gpu = GpuPresenter::create(window, kW, kH);
        ASSERT_NE(gpu, nullptr);
        SDL_RendererInfo info{};
        SDL_GetRendererInfo(gpu->sdlRenderer(), &info);
        if (std::string(info.name).rfind("opengl", 0) != 0)
            GTEST_SKIP() << "no OpenGL renderer here: " << info.name;
        ASSERT_TRUE(gpu->setGlow(true)) << "SDL's OpenGL renderers have the blends the glow needs";
        const std::vector<std::uint8_t> buffer = scene();
        const std::vector<std::uint32_t> expected = expectedLit(buffer.data());
        ASSERT_TRUE(gpu->present(buffer.data(), {}));
        std::vector<std::uint32_t> shown;
        int w = 0, h = 0;
        ASSERT_TRUE(gpu->readBack(shown, w, h));
        ASSERT_EQ(w, kW);
        ASSERT_EQ(h, kH);
        int worst = 0;
        std::size_t near = 0;
        for (std::size_t p = 0; p < shown.size(); ++p) {
            const int d = channelDifference(shown[p], expected[p]);
            worst = std::max(worst, d);
            near += d <= 2;
        }
        EXPECT_LE(worst, kGpuTolerance);
        EXPECT_GT(near, shown.size() * 99 / 100) << "all but a few within two steps";
        EXPECT_NE(shown[std::size_t(310) * kW + 905], 0u) << "the light really shows beside the yellow line";

        // Turned off again, the glow's draws leave nothing behind in the renderer's state: the
        // buffer exactly, as before the glow existed.
        EXPECT_TRUE(gpu->setGlow(false));
        ASSERT_TRUE(gpu->present(buffer.data(), {}));
        ASSERT_TRUE(gpu->readBack(shown, w, h));
        std::size_t differ = 0;
        for (std::size_t p = 0; p < shown.size(); ++p)
            differ +=
                shown[p] != (std::uint32_t(buffer[4 * p + 2]) << 16 | buffer[4 * p + 1] << 8 | buffer[4 * p]);
        EXPECT_EQ(differ, 0u);
    }
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

TEST(GlowPresent, ARendererWithoutTheBlendsLeavesItOff) {
    // Under the dummy driver the GPU path is SDL's software renderer: no subtracting blend.
    GlowKit k("dummy", "gpu");
    ASSERT_TRUE(k.opened);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(k.kit->setGlow(true));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("glow"), std::string::npos) << "and says so";
    EXPECT_FALSE(k.kit->glowing());
    k.drawScene(false);
    EXPECT_TRUE(k.kit->update()) << "the game goes on without it";
}

void pushKey(SDL_Scancode scancode, bool repeat) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.repeat = repeat;
    e.key.keysym.scancode = scancode;
    e.key.keysym.sym = SDL_GetKeyFromScancode(scancode);
    SDL_PushEvent(&e);
}

TEST(GlowPresent, F10TogglesItAndTheGameNeverSeesF10) {
    GlowKit k("dummy", "software");
    ASSERT_TRUE(k.opened);
    std::vector<bool> remembered;
    k.kit->glowToggled = [&](bool on) { remembered.push_back(on); };
    installKit(k.kit.get());
    const struct {
        const char* name;
        SDL_Scancode key;
        bool repeat;
        bool glowingAfter;
    } steps[] = {
        {"F10 turns it on", SDL_SCANCODE_F10, false, true},
        {"a held F10's repeats do nothing", SDL_SCANCODE_F10, true, true},
        {"F9 is the game's", SDL_SCANCODE_F9, false, true},
        {"F10 again turns it off", SDL_SCANCODE_F10, false, false},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        pushKey(step.key, step.repeat);
        ASSERT_TRUE(k.kit->update());
        EXPECT_EQ(k.kit->glowing(), step.glowingAfter);
        std::uint8_t keys[kKeyCount];
        kit().keyboardState(keys);
        EXPECT_EQ(keys[virtualKeyForScancode(SDL_SCANCODE_F10)], 0)
            << "F10's virtual key never reaches the game";
        EXPECT_EQ(keys[virtualKeyForScancode(SDL_SCANCODE_F9)], step.key == SDL_SCANCODE_F9) << "F9's does";
    }
    EXPECT_EQ(remembered, (std::vector<bool>{true, false})) << "each toggle is handed on to be remembered";
    installKit(nullptr);
}

} // namespace
