// PassThroughKit: a kit that hands every call to another one, for the kits that watch or replace
// a few of the calls (FailureWatchKit, ReplayRecorder, ReplayPlayer): each overrides only what it
// changes. The inner kit belongs to whoever made this one and outlives it.
#pragma once

#include "platform/kit/Kit.h"

#include <cstddef>

class PassThroughKit : public Kit {
  public:
    explicit PassThroughKit(Kit& innerKit) : inner(innerKit) {}

    bool openScreen(int& width, int& height) override {
        const bool opened = inner.openScreen(width, height);
        if (opened)
            screenBytes = std::size_t(width) * std::size_t(height) * 4;
        return opened;
    }
    std::uint8_t* screenBuffer() override { return inner.screenBuffer(); }
    bool update() override { return inner.update(); }
    void close() override { inner.close(); }
    std::uint32_t clock() override { return inner.clock(); }
    bool loadImage(const std::string& path, std::unique_ptr<std::uint8_t[]>& pixels, int& width,
                   int& height) override {
        return inner.loadImage(path, pixels, width, height);
    }
    void setFont(const std::string& face, int height, int weight) override {
        inner.setFont(face, height, weight);
    }
    void drawText(int x, int y, std::uint32_t argb, const std::string& text) override {
        inner.drawText(x, y, argb, text);
    }
    void keyboardState(std::uint8_t keys[kKeyCount]) override { inner.keyboardState(keys); }
    void mouseState(MouseState& mouse) override { inner.mouseState(mouse); }
    bool controllerState(int index, ControllerState& pad) override {
        return inner.controllerState(index, pad);
    }
    MessageAnswer messageBox(const std::string& text, const std::string& title,
                             MessageButtons buttons) override {
        return inner.messageBox(text, title, buttons);
    }

  protected:
    Kit& inner;                  // the maker's; outlives this kit
    std::size_t screenBytes = 0; // bytes in the buffer openScreen made; 0 before it succeeded
};
