// Kit: the game's only door to the window, screen buffer, clock, images, text, input and
// message boxes. Three back ends stand behind it, SdlKit (a real window), HeadlessKit (in
// memory) and, in the browser build, WebKit (the page's canvas), each often wrapped by kits that
// watch, record or replay the calls (PassThroughKit and those built on it). One kit is installed at a time;
// game code reaches it through kit() and never sees SDL.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

// The state of controller 0, one field per XInput gamepad button, trigger and stick.
struct ControllerState {
    bool dpadUp = false, dpadDown = false, dpadLeft = false, dpadRight = false;
    bool start = false, back = false;
    bool leftThumb = false, rightThumb = false; // sticks pressed in
    bool leftShoulder = false, rightShoulder = false;
    bool a = false, b = false, x = false, y = false;
    int leftTrigger = 0, rightTrigger = 0; // 0..255
    int thumbLX = 0, thumbLY = 0;          // -32768..32767, y positive upward
    int thumbRX = 0, thumbRY = 0;
};

// The pointer in screen-buffer pixels (0..1279, 0..719 whatever the window's size).
struct MouseState {
    int x = 0, y = 0;
    int wheel = 0; // not used by the game
    bool left = false, right = false, middle = false, x1 = false, x2 = false;
};

enum class MessageButtons { Ok, YesNo };
enum class MessageAnswer { Ok, Yes, No };

constexpr int kKeyCount = 256; // keyboard state: one flag per Windows virtual-key code

class Kit {
  public:
    virtual ~Kit() = default;

    // --- screen ---
    // Opens the window with a width x height buffer of B,G,R,A pixels; may write back the size
    // it made. False when no window or buffer could be made.
    virtual bool openScreen(int& width, int& height) = 0;
    // The buffer the next update() presents; null before openScreen succeeded.
    virtual std::uint8_t* screenBuffer() = 0;
    // Presents the buffer, processes window events, waits while the window is inactive.
    // False once the window is gone or close() was called.
    virtual bool update() = 0;
    // Makes the next update() return false.
    virtual void close() = 0;

    // --- clock ---
    // Milliseconds since the kit started; stands still while a message box is open or the
    // window is inactive.
    virtual std::uint32_t clock() = 0;

    // --- images ---
    // Loads a PNG as width x height B,G,R,A pixels, rows from the top; the caller owns them.
    // False (and nothing written) when the file cannot be read or decoded.
    virtual bool loadImage(const std::string& path, std::unique_ptr<std::uint8_t[]>& pixels, int& width,
                           int& height) = 0;

    // --- text ---
    // Face by name, height as the cell height in pixels, weight 600 or more is bold.
    virtual void setFont(const std::string& face, int height, int weight) = 0;
    // Top-left at (x, y), colour 0xAARRGGBB; shown over the buffer at the next update().
    virtual void drawText(int x, int y, std::uint32_t argb, const std::string& text) = 0;

    // --- input ---
    virtual void keyboardState(std::uint8_t keys[kKeyCount]) = 0; // 1 while down (or tapped since last read)
    virtual void mouseState(MouseState& mouse) = 0;
    // False when that controller is not connected; the record is then left as it was.
    virtual bool controllerState(int index, ControllerState& pad) = 0;

    // --- message boxes ---
    // Blocks until answered; where no display can show it, answers No (Ok for an OK box).
    virtual MessageAnswer messageBox(const std::string& text, const std::string& title,
                                     MessageButtons buttons) = 0;
};

// The installed kit. Installing does not take ownership; the installer keeps it alive.
Kit& kit();
void installKit(Kit* kit);
bool kitInstalled();
