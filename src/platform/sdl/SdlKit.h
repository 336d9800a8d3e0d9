// SdlKit: the real kit on SDL2, SDL2_image and SDL2_ttf. One window that shows the game's
// 1280 x 720 buffer letterboxed at any window size, through the presenter PresentPath picks for
// the machine; texts drawn in a frame are laid over it when the frame is presented. The window
// opens hidden and appears with the first finished frame, or with a plain dark picture when a
// message box comes first, so the box sits over it; F11 and Alt+Enter toggle fullscreen, F10 the
// glow on the presented picture (the game never sees F10).
// Owned by main (one at a time per process); the clock stands still while a message box is open
// or the window is minimised or unfocused.
#pragma once

#include "platform/kit/DecodedImages.h"
#include "platform/kit/Kit.h"
#include "platform/present/FullscreenToggle.h"
#include "platform/present/Presenter.h"
#include "platform/sdl/PresentLog.h"
#include "platform/sdl/SdlController.h"
#include "platform/sdl/SdlFramePacer.h"

#include <SDL.h>

#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

class SdlFonts;
class SdlTextCache;

class SdlKit : public Kit {
  public:
    SdlKit();
    ~SdlKit() override;
    SdlKit(const SdlKit&) = delete;
    SdlKit& operator=(const SdlKit&) = delete;

    bool openScreen(int& width, int& height) override;
    std::uint8_t* screenBuffer() override { return screen.empty() ? nullptr : screen.data(); }
    bool update() override;
    void close() override { closed = true; }
    std::uint32_t clock() override;
    bool loadImage(const std::string& path, std::unique_ptr<std::uint8_t[]>& pixels, int& width,
                   int& height) override;
    void setFont(const std::string& face, int height, int weight) override;
    void drawText(int x, int y, std::uint32_t argb, const std::string& text) override;
    void keyboardState(std::uint8_t keys[kKeyCount]) override;
    void mouseState(MouseState& mouse) override;
    bool controllerState(int index, ControllerState& pad) override;
    MessageAnswer messageBox(const std::string& text, const std::string& title,
                             MessageButtons buttons) override;

    // --- around the game ---
    // Glow on the presented picture (off until asked); may be called before openScreen. False
    // when the presenter cannot draw it, which leaves it off.
    bool setGlow(bool on);
    bool glowing() const { return presenter ? presenter->glowing() : glowWanted; }
    // Called after F10 turned the glow on or off, with what it is now (to remember it).
    std::function<void(bool)> glowToggled;

    // --- for tests and tools ---
    // Whether frames are paced by sleeping rather than by vsync.
    bool pacingItself() const { return pacer.pacingItself(); }
    SDL_Window* sdlWindow() const { return window; }               // null before openScreen
    Presenter* activePresenter() const { return presenter.get(); } // null before openScreen
    // Shows a box, returning 0 and the pressed button's id, or -1 when it cannot be shown.
    // SDL's message box by default (refusing under the dummy and offscreen drivers); a test can
    // put a stand-in here.
    using BoxShower = int (*)(const SDL_MessageBoxData* data, int* pressed);
    BoxShower showBox;

  private:
    using Clock = std::chrono::steady_clock;

    struct PendingText {
        int x, y; // buffer pixels, top-left of the cell
        std::uint32_t argb;
        std::string text;
        std::string face;
        int height; // cell height in pixels
        bool bold;
    };

    bool initSdl();
    SDL_Window* makeWindow(int width, int height);
    bool createWindow(int width, int height);
    void present();
    void showWindowBeforeBox(); // once, when a box comes before the first finished frame
    void collectTexts(std::vector<Presenter::Text>& texts);
    void reportFirstFrame(); // for start-up measurements: KAVORYN_STARTUP_TRACE set
    void handleEvent(const SDL_Event& event);
    void toggleGlow();
    void waitWhileInactive();
    bool inactive() const { return minimised || focusLost; }
    bool showSdlBox(const std::string& text, const std::string& title, MessageButtons buttons,
                    MessageAnswer& answer);

    std::uint32_t initialised = 0; // SDL subsystems this kit started (and must quit)
    bool ttfStarted = false, imgStarted = false;
    SDL_Window* window = nullptr;         // owned
    std::unique_ptr<Presenter> presenter; // made with the window
    std::vector<std::uint8_t> screen;     // B,G,R,A pixels the game draws into
    int screenWidth = 0, screenHeight = 0;
    long updates = 0;         // update() calls since the screen opened
    bool windowShown = false; // shown at the first finished frame or the first box

    bool closed = false;        // close() was called
    bool quitRequested = false; // window closed, SDL_QUIT or SIGTERM
    bool minimised = false, focusLost = false;

    Clock::time_point started; // the clock's zero
    Clock::duration stopped{}; // time spent in message boxes and inactive waits

    SdlFramePacer pacer;
    PresentLog presentLog; // off unless KAVORYN_PRESENT_LOG names a file

    DecodedImages decodedImages; // a menu's pictures, again, without decoding them again

    std::unique_ptr<SdlFonts> fonts; // created with TTF, at openScreen
    std::unique_ptr<SdlTextCache> textCache;
    std::vector<PendingText> pendingTexts; // drawn since the last present
    std::string fontFace = "Tahoma";
    int fontHeight = 16, fontWeight = 400;

    std::array<std::uint8_t, SDL_NUM_SCANCODES> virtualKeys{}; // scancode -> virtual-key code
    std::uint8_t tappedKeys[kKeyCount] = {};                   // pressed since the last keyboardState()
    std::uint32_t tappedButtons = 0; // SDL_BUTTON masks pressed since the last mouseState()
    int wheel = 0;                   // wheel steps, summed since the start

    SdlController controller;
    FullscreenToggle fullscreen;
    bool glowWanted = false; // what setGlow or F10 last asked for
};
