// WebKit: the kit in a browser tab. The buffer goes to the page's canvas at each update (swizzled
// once to R,G,B,A with opaque alpha, as the desktop ignores byte 3), texts go to the page to draw
// over it, and the page hands in keys, the pointer and the controller as they change. The page
// runs the frame loop (requestAnimationFrame) and tells the kit when the tab is hidden; the clock
// stands still meanwhile, as the desktop's does while its window is inactive. Owned by the web
// entry (one per module); compiled by em++ only.
#pragma once

#include "platform/kit/Kit.h"
#include "platform/present/Letterbox.h"

#include <vector>

class WebKit : public Kit {
  public:
    WebKit();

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

    // --- what the page tells the kit, between frames ---
    void keyChanged(int virtualKey, bool down);
    // The pointer in the stage's CSS pixels, the stage being stageWidth x stageHeight.
    void pointerMoved(int x, int y, int stageWidth, int stageHeight);
    void buttonsChanged(int buttons); // bit 0 left, 1 right, 2 middle, 3 back, 4 forward
    void setController(bool connected, const ControllerState& state);
    void setActive(bool active); // false while the tab is hidden
    bool isClosed() const { return closed; }

  private:
    void present();

    std::vector<std::uint8_t> screen; // B,G,R,A, what the game draws into
    std::vector<std::uint8_t> shown;  // R,G,B,A with alpha 255, what the canvas gets
    int width = 0, height = 0;
    int updates = 0;
    bool closed = false;
    double started = 0;      // ms, the page's clock when the kit was made
    double stopped = 0;      // ms the tab spent hidden (or in message boxes)
    double hiddenSince = -1; // ms, or -1 while shown
    std::uint8_t downKeys[kKeyCount] = {};
    std::uint8_t tappedKeys[kKeyCount] = {}; // pressed since the last read, even if released
    int buttons = 0, tappedButtons = 0;
    int pointerX = 0, pointerY = 0; // buffer pixels
    bool padConnected = false;
    ControllerState pad;
    std::string face;
    int fontHeight = 0;
    bool bold = false;
};
