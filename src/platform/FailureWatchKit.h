// FailureWatchKit: a kit that hands every call to another and notes whether the program is
// ending in failure, so main can exit with 1 instead of 0. In this game an OK message box is
// only ever shown for a file that did not load, right before the game closes the kit; a screen
// that cannot open ends it too. Owned by main, wrapping the kit main owns.
#pragma once

#include "platform/Kit.h"

class FailureWatchKit : public Kit {
public:
    explicit FailureWatchKit(Kit& inner) : inner(inner) {}

    // True once an OK box was shown or the screen failed to open.
    bool failed() const { return errorBoxShown || screenFailed; }

    bool openScreen(int& width, int& height) override;
    std::uint8_t* screenBuffer() override { return inner.screenBuffer(); }
    bool update() override { return inner.update(); }
    void close() override { inner.close(); }
    std::uint32_t clock() override { return inner.clock(); }
    bool loadImage(const std::string& path, std::unique_ptr<std::uint8_t[]>& pixels, int& width,
                   int& height) override {
        return inner.loadImage(path, pixels, width, height);
    }
    void setFont(const std::string& face, int height, int weight) override { inner.setFont(face, height, weight); }
    void drawText(int x, int y, std::uint32_t argb, const std::string& text) override {
        inner.drawText(x, y, argb, text);
    }
    void keyboardState(std::uint8_t keys[kKeyCount]) override { inner.keyboardState(keys); }
    void mouseState(MouseState& mouse) override { inner.mouseState(mouse); }
    bool controllerState(int index, ControllerState& pad) override { return inner.controllerState(index, pad); }
    MessageAnswer messageBox(const std::string& text, const std::string& title, MessageButtons buttons) override;

private:
    Kit& inner;                 // owned by main, outlives this
    bool errorBoxShown = false;
    bool screenFailed = false;
};
