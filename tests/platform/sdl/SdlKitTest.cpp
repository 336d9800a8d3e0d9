// The real kit under SDL's dummy video driver: screen, frame update, clock, events, keyboard,
// mouse, message boxes and texts as the game relies on them.
#include "platform/sdl/SdlKit.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

// Gives a test an open SdlKit that is also installed as the one kit() returns. Tests call the
// game's interface through kit() and reach for sdl where they need the window, the presenter or
// the message box hook. Input is faked by pushing events into SDL's queue, which the next update()
// picks up.
class SdlKitTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // SDL reads these variables when it starts its video and audio, so they are set before the
        // kit exists. The last argument 1 replaces a value already in the environment.
        setenv("SDL_VIDEODRIVER", "dummy", 1); // these tests never want a real window
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        sdl = std::make_unique<SdlKit>();
        // openScreen takes both by reference and may change them, so they are compared again
        // afterwards. The pixel arithmetic in the tests relies on exactly 1280 x 720.
        int w = 1280, h = 720;
        ASSERT_TRUE(sdl->openScreen(w, h));
        ASSERT_EQ(w, 1280);
        ASSERT_EQ(h, 720);
        installKit(sdl.get());
        // The window shows with the first finished frame; the tests start from a shown one.
        ASSERT_TRUE(sdl->update());
        ASSERT_TRUE(sdl->update());
        ASSERT_TRUE(SDL_GetWindowFlags(sdl->sdlWindow()) & SDL_WINDOW_SHOWN);
    }
    // Uninstalls before destroying, so kit() never refers to a dead object. The quit test also
    // calls this by hand, followed by SetUp().
    void TearDown() override {
        installKit(nullptr);
        sdl.reset();
    }

    // SDL_PushEvent copies the event, so a local is enough. It may be called from another thread,
    // which the inactive-window test depends on.
    static void pushWindowEvent(Uint8 what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = what;
        SDL_PushEvent(&e);
    }
    // Fills in the scancode but leaves the key symbol zero, so a kit that went by the symbol would
    // not see these keys.
    static void pushKey(Uint32 type, SDL_Scancode scancode) {
        SDL_Event e{};
        e.type = type;
        e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.scancode = scancode;
        SDL_PushEvent(&e);
    }
    // Shows the window at exactly the buffer's size, so presented pixels are buffer pixels.
    void showUnscaled() {
        SDL_SetWindowSize(sdl->sdlWindow(), 1280, 720);
        // The resize takes effect for the presenter in a frame, so one update has to pass before
        // its output size is asked.
        ASSERT_TRUE(sdl->update());
        int w = 0, h = 0;
        sdl->activePresenter()->outputSize(w, h);
        ASSERT_EQ(w, 1280);
        ASSERT_EQ(h, 720);
    }
    // The presented picture as 0x00RRGGBB per buffer pixel.
    std::vector<std::uint32_t> presented() {
        // The checks here are EXPECT because gtest's ASSERT cannot be used in a function that
        // returns a value. The resize below keeps indexing up to 1280 * 720 valid even when the
        // read-back failed.
        std::vector<std::uint32_t> pixels;
        int w = 0, h = 0;
        EXPECT_TRUE(sdl->activePresenter()->readBack(pixels, w, h)) << SDL_GetError();
        EXPECT_EQ(w, 1280);
        EXPECT_EQ(h, 720);
        pixels.resize(1280 * 720);
        return pixels;
    }

    std::unique_ptr<SdlKit> sdl;
};

// Millisecond wall time, for checking that the kit's clock lags it.
std::uint64_t wallMs() {
    using namespace std::chrono;
    // The steady clock has no fixed starting point, so these values mean something only as
    // differences. It does not jump when the system time is set.
    return std::uint64_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

TEST_F(SdlKitTest, ScreenOpensAtTheSizeAskedWithAWritableBuffer) {
    // The address is kept to compare after the update: the game may hold on to this pointer
    // between frames.
    std::uint8_t* screen = kit().screenBuffer();
    ASSERT_NE(screen, nullptr);
    screen[0] = 1;
    screen[1280 * 720 * 4 - 1] = 2; // the last byte belongs to the buffer
    EXPECT_TRUE(kit().update());
    EXPECT_EQ(kit().screenBuffer(), screen) << "the buffer stays put across frames";
    EXPECT_STREQ(SDL_GetWindowTitle(sdl->sdlWindow()), "Kavoryn");
    EXPECT_TRUE(SDL_GetWindowFlags(sdl->sdlWindow()) & SDL_WINDOW_RESIZABLE);
    // The window may be smaller than 1280 x 720 on a small desktop, so the shape is compared and
    // not the size: 1280 / 720 is about 1.778.
    int w = 0, h = 0;
    SDL_GetWindowSize(sdl->sdlWindow(), &w, &h);
    EXPECT_NEAR(double(w) / h, 16.0 / 9.0, 0.01) << "a desktop too small opens it scaled, same shape";
}

TEST_F(SdlKitTest, UpdateIsTrueUntilCloseAndFalseFromThenOn) {
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(kit().update()) << "frame " << i;
    kit().close();
    EXPECT_FALSE(kit().update());
    // Asked twice because the end must stick: a second call must not start the loop again.
    EXPECT_FALSE(kit().update());
}

TEST_F(SdlKitTest, QuitAndWindowCloseEndTheFrameLoop) {
    for (bool viaWindow : {false, true}) {
        SCOPED_TRACE(viaWindow ? "window closed" : "SDL_QUIT (also SIGTERM)");
        // SetUp() has already run once for this test, so that kit is dropped first. gtest's own
        // final TearDown() then matches the last SetUp() made here.
        TearDown(); // a fresh kit for each way of quitting
        SetUp();
        ASSERT_TRUE(kit().update());
        if (viaWindow) {
            pushWindowEvent(SDL_WINDOWEVENT_CLOSE);
        } else {
            SDL_Event quit{};
            quit.type = SDL_QUIT;
            SDL_PushEvent(&quit);
        }
        EXPECT_FALSE(kit().update());
        // The quit event was consumed by the update before, so this false has to come from
        // remembered state.
        EXPECT_FALSE(kit().update());
    }
}

TEST_F(SdlKitTest, ClockCountsMillisecondsSinceTheStart) {
    const std::uint32_t first = kit().clock();
    // Shows that the count starts near the kit's own start and not at some distant epoch. Five
    // seconds leaves room for a slow machine.
    EXPECT_LT(first, 5000u);
    const std::uint64_t before = wallMs();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const std::uint32_t later = kit().clock();
    EXPECT_GE(later - first, 49u);
    // The upper bound is measured, not fixed at 50, because a busy machine may sleep much longer.
    // The extra 1 covers rounding to whole milliseconds.
    EXPECT_LE(later - first, wallMs() - before + 1);
}

// Queues a leave event, lets another thread queue the return event 400 ms later, and times the
// update between them. The wall clock must see the wait and the kit's clock must not.
TEST_F(SdlKitTest, InactiveWindowBlocksTheUpdateAndStopsTheClock) {
    struct Case {
        const char* name;
        Uint8 leave, back;
    };
    for (const Case& c : {Case{"focus lost", SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_FOCUS_GAINED},
                          Case{"minimised", SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_RESTORED}}) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(kit().update());
        pushWindowEvent(c.leave);
        const Uint8 back = c.back;
        // The test's own thread is stuck inside update() during the wait, so the event that ends
        // it has to come from a second thread. The value is captured by copy.
        std::thread returner([back] {
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
            pushWindowEvent(back);
        });
        const std::uint32_t clockBefore = kit().clock();
        const std::uint64_t wallBefore = wallMs();
        EXPECT_TRUE(kit().update());
        returner.join();
        const std::uint64_t waited = wallMs() - wallBefore;
        // The returner may start sleeping shortly before wallBefore is read, so a little less than
        // 400 ms can be measured.
        EXPECT_GE(waited, 390u) << "the update returns only when the window is active again";
        // With 400 ms waited, the kit's clock may advance by less than 100 ms. The subtraction is
        // unsigned and relies on waited being above 300, which the check before covers.
        EXPECT_LT(kit().clock() - clockBefore, waited - 300) << "the wait is not counted";
    }
}

// A minimised game must still be closable: the quit has to be noticed inside the blocking wait,
// and the update then returns false without the window being restored.
TEST_F(SdlKitTest, QuitWhileInactiveEndsTheWait) {
    ASSERT_TRUE(kit().update());
    pushWindowEvent(SDL_WINDOWEVENT_MINIMIZED);
    std::thread quitter([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
    });
    // An EXPECT, not an ASSERT, so that the join is reached even on failure. Destroying a thread
    // that was not joined would end the whole process.
    EXPECT_FALSE(kit().update());
    quitter.join();
}

TEST_F(SdlKitTest, AKeyTappedWithinAFrameReadsAsDownOnce) {
    // Both presses and releases are queued before one update, so the keys are already up when the
    // state is read. The kit must remember a press until it has been reported.
    pushKey(SDL_KEYDOWN, SDL_SCANCODE_W);
    pushKey(SDL_KEYUP, SDL_SCANCODE_W);
    pushKey(SDL_KEYDOWN, SDL_SCANCODE_RSHIFT);
    pushKey(SDL_KEYUP, SDL_SCANCODE_RSHIFT);
    ASSERT_TRUE(kit().update());
    std::uint8_t keys[kKeyCount];
    kit().keyboardState(keys);
    // The indices are Windows virtual key codes: 0x57 is W, 0xA1 the right shift and 0x10 either
    // shift. One press of the right shift therefore sets two entries. The loop covers the whole
    // array, so a stray entry fails too.
    for (int k = 0; k < kKeyCount; ++k)
        EXPECT_EQ(keys[k], (k == 0x57 || k == 0xA1 || k == 0x10) ? 1 : 0) << "virtual key " << k;
    // No update lies between the two reads, so it is the first read itself that uses up the
    // remembered press.
    kit().keyboardState(keys);
    for (int k = 0; k < kKeyCount; ++k)
        EXPECT_EQ(keys[k], 0) << "virtual key " << k << " on the second read";
}

TEST_F(SdlKitTest, MouseIsMappedIntoTheBufferAndClampedOffTheBars) {
    SDL_SetWindowSize(sdl->sdlWindow(), 1000, 700); // wider bars above and below the 16:9 picture
    ASSERT_TRUE(kit().update());
    struct Case {
        const char* name;
        int windowX, windowY, bufferX, bufferY;
    };
    // 1000 x 700 shows the picture 1000 x 562.5 at y 68.75, scaled by 1.28.
    const Case cases[] = {
        {"centre", 500, 350, 640, 360},
        {"top-left of the picture", 0, 69, 0, 0},
        {"in the top bar", 300, 10, 384, 0},
        {"in the bottom bar", 300, 690, 384, 719},
        {"bottom-right corner", 999, 699, 1279, 719},
        {"inside", 100, 200, 128, 168},
    };
    // The row "inside" gives x = 100 * 1.28 = 128 and y = (200 - 68.75) * 1.28 = 168. Window row
    // 690 would give 795, beyond the last buffer row, and is held at 719.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // No update follows the warp, so mouseState has to find the new position by itself.
        SDL_WarpMouseInWindow(sdl->sdlWindow(), c.windowX, c.windowY);
        MouseState mouse;
        kit().mouseState(mouse);
        EXPECT_NEAR(mouse.x, c.bufferX, 1);
        EXPECT_NEAR(mouse.y, c.bufferY, 1);
        // The tolerance of one pixel would let -1 or 1280 through. These bounds have none, because
        // code that indexes the buffer with the position needs it inside.
        EXPECT_GE(mouse.x, 0);
        EXPECT_LE(mouse.x, 1279);
        EXPECT_GE(mouse.y, 0);
        EXPECT_LE(mouse.y, 719);
    }
}

// Presses and releases one button within a frame, then reads twice: the first read shows just that
// button, the second shows none.
TEST_F(SdlKitTest, AClickWithinAFrameReadsAsPressedOnce) {
    for (Uint8 button :
         {SDL_BUTTON_LEFT, SDL_BUTTON_RIGHT, SDL_BUTTON_MIDDLE, SDL_BUTTON_X1, SDL_BUTTON_X2}) {
        SCOPED_TRACE("button " + std::to_string(button));
        for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
            SDL_Event e{};
            e.type = type;
            e.button.button = button;
            e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
            SDL_PushEvent(&e);
        }
        ASSERT_TRUE(kit().update());
        MouseState mouse;
        kit().mouseState(mouse);
        const bool flags[] = {mouse.left, mouse.middle, mouse.right, mouse.x1, mouse.x2}; // SDL's order
        // SDL numbers its buttons from 1 as left, middle, right, X1, X2, so button b sits at index
        // b - 1. The right button is 3 and is expected at flags[2].
        for (int b = 0; b < 5; ++b)
            EXPECT_EQ(flags[b], b == button - 1) << "flag " << b;
        kit().mouseState(mouse);
        EXPECT_FALSE(mouse.left || mouse.right || mouse.middle || mouse.x1 || mouse.x2);
    }
}

// Leaves showBox alone, so the kit's own handling runs under a driver without a display. The text
// must reach standard error, since no one could read it in a box.
TEST_F(SdlKitTest, MessageBoxNobodyCanSeeAnswersNoAndNamesItselfOnStandardError) {
    struct Case {
        MessageButtons buttons;
        MessageAnswer answer;
    };
    for (const Case& c :
         {Case{MessageButtons::YesNo, MessageAnswer::No}, Case{MessageButtons::Ok, MessageAnswer::Ok}}) {
        SCOPED_TRACE(c.buttons == MessageButtons::Ok ? "OK box" : "Yes/No box");
        // Capturing starts right before the call and ends with GetCapturedStderr, once per round;
        // gtest does not allow two captures of the same stream at once.
        testing::internal::CaptureStderr();
        const MessageAnswer answer =
            kit().messageBox("images/ship.png is missing.", "Missing file", c.buttons);
        const std::string printed = testing::internal::GetCapturedStderr();
        EXPECT_EQ(answer, c.answer);
        EXPECT_NE(printed.find("Missing file"), std::string::npos) << printed;
        EXPECT_NE(printed.find("images/ship.png is missing."), std::string::npos) << printed;
    }
}

// A stand-in for SDL's box: remembers what it was shown, takes its time, presses a button.
struct FakeBox {
    // The state is static because show has the signature of SDL's own function, with no parameter
    // for extra data. It outlives a test, so a test sets both inputs before its first box.
    static inline int pressButtonWithId = -1;
    static inline int result = 0;
    static inline std::string title, text;
    static inline std::vector<SDL_MessageBoxButtonData> buttons;
    // Follows SDL's convention: 0 means the box was shown and a negative result means failure.
    static int show(const SDL_MessageBoxData* data, int* pressed) {
        title = data->title;
        text = data->message;
        // Copies the button records, as the array need not outlast the call. Their text pointers
        // are copied as pointers, so idOf and flagsOf need labels that live on, as string literals
        // do.
        buttons.assign(data->buttons, data->buttons + data->numbuttons);
        // Long enough for the clock checks to tell a counted wait from an uncounted one.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        *pressed = pressButtonWithId;
        return result;
    }
    static int idOf(const char* label) {
        for (const auto& b : buttons)
            if (std::string(b.text) == label)
                return b.buttonid;
        // Differs from -1, which stands for a box closed without a button, so a missing label
        // cannot pass for that case.
        return -100;
    }
    static Uint32 flagsOf(const char* label) {
        for (const auto& b : buttons)
            if (std::string(b.text) == label)
                return b.flags;
        // Matches neither default flag, so a missing button makes the flag checks fail.
        return 0;
    }
};

// The first box fills FakeBox::buttons, the table then answers boxes in different ways, and the
// last one fails to show. The order matters, because idOf and flagsOf look at the latest box.
TEST_F(SdlKitTest, MessageBoxOffersKeyboardDefaultsAndStopsTheClockWhileOpen) {
    sdl->showBox = FakeBox::show;
    FakeBox::result = 0;
    FakeBox::pressButtonWithId = -1;
    kit().messageBox("Connect a controller?", "Controller", MessageButtons::YesNo);
    EXPECT_EQ(FakeBox::title, "Controller");
    EXPECT_EQ(FakeBox::text, "Connect a controller?");
    ASSERT_EQ(FakeBox::buttons.size(), 2u);
    EXPECT_EQ(FakeBox::flagsOf("Yes"), Uint32(SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT));
    EXPECT_EQ(FakeBox::flagsOf("No"), Uint32(SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT));

    struct Case {
        const char* name;
        MessageButtons buttons;
        int pressed; // button id, or -1 for a box closed without a button
        MessageAnswer answer;
    };
    // The Yes and No ids are looked up from the box shown above, so their numbering is left to the
    // kit. The OK box has not been shown yet, so idOf would not find it and 0 is written out.
    const Case cases[] = {
        {"Yes pressed", MessageButtons::YesNo, FakeBox::idOf("Yes"), MessageAnswer::Yes},
        {"No pressed", MessageButtons::YesNo, FakeBox::idOf("No"), MessageAnswer::No},
        {"Yes/No box closed", MessageButtons::YesNo, -1, MessageAnswer::No},
        {"OK pressed", MessageButtons::Ok, 0, MessageAnswer::Ok},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeBox::pressButtonWithId = c.pressed;
        const std::uint32_t clockBefore = kit().clock();
        const std::uint64_t wallBefore = wallMs();
        EXPECT_EQ(kit().messageBox("text", "title", c.buttons), c.answer);
        const std::uint64_t open = wallMs() - wallBefore;
        EXPECT_GE(open, 299u);
        // For a box open 300 ms the kit's clock may move by less than 50 ms.
        EXPECT_LT(kit().clock() - clockBefore, open - 250) << "the time the box was open is not counted";
    }
    // The last row of the table showed the OK box, so its button is the one remembered. As the
    // sole button it answers to both Return and Escape.
    EXPECT_EQ(FakeBox::flagsOf("OK"),
              Uint32(SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT));

    // A box that fails to show still answers safely, and its time is not counted either.
    FakeBox::result = -1;
    testing::internal::CaptureStderr();
    const std::uint32_t clockBefore = kit().clock();
    EXPECT_EQ(kit().messageBox("text", "failed", MessageButtons::YesNo), MessageAnswer::No);
    EXPECT_LT(kit().clock() - clockBefore, 50u);
    // "failed" is the title passed above; finding it shows that a box that could not open is
    // printed instead.
    EXPECT_NE(testing::internal::GetCapturedStderr().find("failed"), std::string::npos);
}

// A box asked before the game's first frame (the controller question) comes over the game's
// window, which shows a plain dark picture meanwhile: never the half-drawn buffer, never nothing.
TEST(SdlKitFirstBox, WindowShowsDarkBehindABoxBeforeTheFirstFrameAndTheBufferIsLeftAlone) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    static SdlKit* seen = nullptr; // the kit under test, for the stand-in box below
    struct BoxSeen {
        bool called = false, shown = false, overTheWindow = false;
        std::vector<std::uint32_t> picture;
    };
    static BoxSeen box;
    // A static keeps its contents when the test is repeated in one process, so it starts afresh
    // here.
    box = BoxSeen{};
    // Built by hand and not with the fixture, whose SetUp() already runs the updates that bring
    // the window up.
    SdlKit sdl;
    seen = &sdl;
    int w = 1280, h = 720;
    ASSERT_TRUE(sdl.openScreen(w, h));
    // With window and buffer of equal size, a pixel read back is one buffer pixel and can be
    // compared exactly.
    SDL_SetWindowSize(sdl.sdlWindow(), 1280, 720);
    installKit(&sdl);
    ASSERT_TRUE(sdl.update()); // the frame loop's first update: nothing drawn yet, nothing shown
    ASSERT_FALSE(SDL_GetWindowFlags(sdl.sdlWindow()) & SDL_WINDOW_SHOWN);

    // Half a frame drawn, white and a pattern, when the game stops to ask.
    std::uint8_t* buffer = sdl.screenBuffer();
    // The fourth byte of a pixel is an opaque 255, the others follow i % 251. Pixel 0 holds the
    // bytes 0, 1, 2 and is presented as 0x020100.
    for (std::size_t i = 0; i < std::size_t(1280) * 720 * 4; ++i)
        buffer[i] = std::uint8_t(i % 4 == 3 ? 255 : i % 251);
    const std::vector<std::uint8_t> drawn(buffer, buffer + std::size_t(1280) * 720 * 4);
    // Runs while messageBox is still waiting, which is the moment to look: window, owner and
    // picture are recorded here and judged after the call returns.
    sdl.showBox = [](const SDL_MessageBoxData* data, int* pressed) {
        box.called = true;
        box.shown = (SDL_GetWindowFlags(seen->sdlWindow()) & SDL_WINDOW_SHOWN) != 0;
        box.overTheWindow = data->window == seen->sdlWindow();
        int pw = 0, ph = 0;
        seen->activePresenter()->readBack(box.picture, pw, ph);
        box.picture.resize(std::size_t(pw) * ph);
        *pressed = 0;
        return 0;
    };
    EXPECT_EQ(kit().messageBox("Keep the controller?", "Controller", MessageButtons::YesNo),
              MessageAnswer::No);
    ASSERT_TRUE(box.called);
    EXPECT_TRUE(box.shown) << "the window is up before the box";
    EXPECT_TRUE(box.overTheWindow) << "the box belongs to the game's window";
    ASSERT_EQ(box.picture.size(), std::size_t(1280) * 720);
    // Differences are counted and checked once, as a check per pixel could print 921,600 failures.
    std::size_t other = 0;
    for (std::uint32_t p : box.picture)
        other += p != 0x03030Au;
    EXPECT_EQ(other, 0u) << "every pixel behind the box is the dark waiting colour";
    EXPECT_TRUE(std::equal(drawn.begin(), drawn.end(), sdl.screenBuffer()))
        << "the game's buffer is untouched";

    // The frame then finishes and is what the window shows; a later box leaves it there.
    ASSERT_TRUE(sdl.update());
    std::vector<std::uint32_t> shown;
    int pw = 0, ph = 0;
    ASSERT_TRUE(sdl.activePresenter()->readBack(shown, pw, ph));
    ASSERT_GE(shown.size(), std::size_t(1280) * 720);
    // The buffer holds blue, green, red, alpha, so the third byte moves to the top. The last pixel
    // has the bytes 210, 211, 212 and is expected as 0xD4D3D2.
    EXPECT_EQ(shown[0], (std::uint32_t(drawn[2]) << 16) | (std::uint32_t(drawn[1]) << 8) | drawn[0]);
    EXPECT_EQ(shown[1280 * 720 - 1], (std::uint32_t(drawn[1280 * 720 * 4 - 2]) << 16) |
                                         (std::uint32_t(drawn[1280 * 720 * 4 - 3]) << 8) |
                                         drawn[1280 * 720 * 4 - 4]);
    kit().messageBox("Again?", "Controller", MessageButtons::YesNo);
    EXPECT_NE(box.picture[0], 0x03030Au) << "the dark picture is for the wait before the first frame only";
    // The kit is a local here, so it is uninstalled before it goes out of scope.
    installKit(nullptr);
}

TEST_F(SdlKitTest, TextsAppearOverTheBufferInTheirFrameOnly) {
    showUnscaled();
    std::fill_n(kit().screenBuffer(), 1280 * 720 * 4, std::uint8_t(0)); // black
    // Offset 2 is the red byte. Row 700 lies far below both texts, so it shows that the buffer is
    // still visible where no text is.
    for (int x = 0; x < 1280; ++x)
        kit().screenBuffer()[(700 * 1280 + x) * 4 + 2] = 255; // a red row
    kit().setFont("Tahoma", 20, 700);
    kit().drawText(100, 200, 0xFF00FF00, "Kavoryn");
    kit().drawText(400, 400, 0xFF00FF00, ""); // draws nothing, and must not trip SDL_ttf
    ASSERT_TRUE(kit().update());
    std::vector<std::uint32_t> shown = presented();
    // The bounds start inside out, so the first inked pixel sets them. With no ink at all, left
    // stays 1280 and the check against 103 fails.
    int left = 1280, right = -1, top = 720, bottom = -1, elsewhere = 0;
    for (int y = 0; y < 720; ++y)
        for (int x = 0; x < 1280; ++x) {
            const std::uint32_t p = shown[std::size_t(y) * 1280 + x];
            if (y == 700) {
                EXPECT_EQ(p, 0xFF0000u) << "the buffer shows under the texts at " << x;
            } else if (p != 0) {
                // Smoothed edges are darker shades of green and pass; any red or blue part means a
                // wrong colour or swapped channels.
                if ((p & 0xFF00FFu) != 0)
                    ++elsewhere; // anything but green
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
        }
    EXPECT_EQ(elsewhere, 0) << "text is drawn in its colour only";
    EXPECT_GE(left, 100);
    // The first letter may start a few pixels after the given x, because of the space a font
    // leaves beside a glyph.
    EXPECT_LE(left, 103);
    // The ink stays inside the 20-pixel cell, give or take the row that whole-pixel font sizes
    // add (Windows rounds the same way: a 20-pixel Tahoma cell comes out 21 rows high).
    EXPECT_GE(top, 200);
    EXPECT_LE(bottom, 220);
    // Demands the width of a word, so a single stray mark would not do.
    EXPECT_GT(right - left, 40);

    // The buffer is not cleared in between, so text that had been written into it would still be
    // there in the second picture.
    ASSERT_TRUE(kit().update()); // nothing drawn this frame
    shown = presented();
    for (int y = 190; y < 230; ++y)
        for (int x = 90; x < 300; ++x)
            ASSERT_EQ(shown[std::size_t(y) * 1280 + x], 0u) << x << "," << y;
}

TEST_F(SdlKitTest, TextsShareTheirBaselineWhateverTheirGlyphs) {
    showUnscaled();
    std::fill_n(kit().screenBuffer(), 1280 * 720 * 4, std::uint8_t(0));
    // An accented capital reaches above the ascent; SDL_ttf then grows its image upward.
    kit().setFont("Tahoma", 24, 400);
    kit().drawText(100, 100, 0xFFFFFFFF, "I");
    kit().drawText(300, 100, 0xFFFFFFFF, "I\xC3\x81");
    ASSERT_TRUE(kit().update());
    const std::vector<std::uint32_t> shown = presented();
    // Gives the last row between 90 and 139 with ink in the given columns, or -1 if there is none.
    // The text is white, so one channel is enough, and the threshold of 128 skips faint edge
    // pixels.
    auto lowestInk = [&](int x0, int x1) {
        int lowest = -1;
        for (int y = 90; y < 140; ++y)
            for (int x = x0; x < x1; ++x)
                if ((shown[std::size_t(y) * 1280 + x] & 0xFF) > 128)
                    lowest = y;
        return lowest;
    };
    const int plain = lowestInk(100, 104), accented = lowestInk(300, 304);
    // Without this, two texts that drew nothing would both give -1 and count as equal.
    EXPECT_GT(plain, 100);
    EXPECT_EQ(plain, accented);
}

// Draws a text in each round, so the font code is started and stopped again as well as the video.
TEST(SdlKitLifetime, KitsCanFollowOneAnotherInOneProcess) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        SdlKit sdl;
        int w = 1280, h = 720;
        ASSERT_TRUE(sdl.openScreen(w, h));
        sdl.setFont("Tahoma", 20, 400);
        sdl.drawText(0, 0, 0xFF00FF00, "again");
        EXPECT_TRUE(sdl.update());
    }
    // Stands after the loop because the last kit is destroyed at the end of its round.
    EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u) << "each kit quits what it started";
}

// Calls the kit before and without a successful openScreen: the answers must be null or false, not
// a crash.
TEST(SdlKitLifetime, NothingWorksBeforeTheScreenOpensAndNothingCrashes) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    SdlKit sdl;
    EXPECT_EQ(sdl.screenBuffer(), nullptr);
    EXPECT_FALSE(sdl.update());
    ControllerState pad;
    // 77 is a mark: when the call returns false, the caller's structure must be left as it was.
    pad.thumbLX = 77;
    EXPECT_FALSE(sdl.controllerState(0, pad));
    EXPECT_EQ(pad.thumbLX, 77);
    int w = 0, h = 720;
    EXPECT_FALSE(sdl.openScreen(w, h)) << "no buffer of zero width";
}

} // namespace
