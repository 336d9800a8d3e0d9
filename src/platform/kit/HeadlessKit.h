// HeadlessKit: the deterministic, observable kit with no window: what `kavoryn --verify` replays
// a game on, and what the tests and benchmarks run the game on. The screen lives in memory, the
// clock moves only when its owner moves it, input is what its owner sets, message boxes take
// queued answers, and every box shown and text drawn is recorded.
#pragma once

#include "platform/kit/Kit.h"

#include <deque>
#include <vector>

class HeadlessKit : public Kit {
  public:
    struct ShownBox {
        std::string text, title;
        MessageButtons buttons;
        MessageAnswer answer;
    };
    struct DrawnText {
        int x, y;
        std::uint32_t argb;
        std::string text;
        std::string face; // the font in force when it was drawn
        int height, weight;
    };

    bool openScreen(int& width, int& height) override;
    std::uint8_t* screenBuffer() override;
    bool update() override;
    void close() override { closed = true; }
    std::uint32_t clock() override { return now; }
    bool loadImage(const std::string& path, std::unique_ptr<std::uint8_t[]>& pixels, int& width,
                   int& height) override;
    void setFont(const std::string& face, int height, int weight) override;
    void drawText(int x, int y, std::uint32_t argb, const std::string& text) override;
    void keyboardState(std::uint8_t out[kKeyCount]) override;
    void mouseState(MouseState& out) override { out = mouse; }
    bool controllerState(int index, ControllerState& pad) override;
    MessageAnswer messageBox(const std::string& text, const std::string& title,
                             MessageButtons buttons) override;

    // --- what the test controls ---
    void setClock(std::uint32_t ms) { now = ms; }
    void advance(std::uint32_t ms) { now += ms; }
    void setKey(int virtualKey, bool down) { keys[virtualKey & 0xFF] = down ? 1 : 0; }
    void releaseAllKeys();
    MouseState mouse;                 // read by mouseState()
    bool controllerConnected = false; // controllerState() answers false while this is false
    ControllerState controller;       // copied out while connected
    void queueAnswer(MessageAnswer a) { answers.push_back(a); }
    bool failOpenScreen = false; // makes openScreen() fail

    // --- what the test reads back ---
    std::vector<ShownBox> boxes;           // every message box, in order
    std::vector<DrawnText> texts;          // texts drawn since the last update()
    std::vector<DrawnText> lastFrameTexts; // texts presented by the last update()
    bool closed = false;
    int updates = 0; // frame updates that returned true
    int screenWidth = 0, screenHeight = 0;
    std::vector<std::uint8_t> screen; // screenWidth x screenHeight B,G,R,A pixels

  private:
    std::uint32_t now = 0;
    std::uint8_t keys[kKeyCount] = {};
    std::deque<MessageAnswer> answers; // unqueued Yes/No boxes answer No, OK boxes Ok
    std::string face;
    int fontHeight = 0, fontWeight = 0;
};
