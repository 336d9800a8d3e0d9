/*
 * Plays the part of window, input and user from plain members that its owner sets and reads.
 * openScreen() must succeed before update() will, since an empty screen counts as no window; each
 * successful update() closes one frame's list of texts. Drawn text is only recorded, leaving the
 * pixels untouched.
 */
#include "platform/kit/HeadlessKit.h"

#include "platform/kit/ImageLoader.h"

#include <algorithm>
#include <cstring>

bool HeadlessKit::openScreen(int& width, int& height) {
    if (failOpenScreen || width <= 0 || height <= 0)
        return false;
    screenWidth = width;
    screenHeight = height;
    // Sizes of zero were refused above, so success leaves the buffer non-empty; opening again
    // blanks it.
    screen.assign(std::size_t(width) * height * 4, 0);
    return true;
}

std::uint8_t* HeadlessKit::screenBuffer() {
    return screen.empty() ? nullptr : screen.data();
}

bool HeadlessKit::update() {
    if (closed || screen.empty())
        return false;
    // The swap hands over the finished frame, and the clear drops the older one it brought back.
    lastFrameTexts.swap(texts);
    texts.clear();
    ++updates;
    return true;
}

bool HeadlessKit::loadImage(const std::string& path, std::unique_ptr<std::uint8_t[]>& pixels, int& width,
                            int& height) {
    return loadPngFile(path, pixels, width, height);
}

void HeadlessKit::setFont(const std::string& f, int height, int weight) {
    face = f;
    fontHeight = height;
    fontWeight = weight;
}

void HeadlessKit::drawText(int x, int y, std::uint32_t argb, const std::string& text) {
    texts.push_back({x, y, argb, text, face, fontHeight, fontWeight});
}

void HeadlessKit::keyboardState(std::uint8_t out[kKeyCount]) {
    std::memcpy(out, keys, kKeyCount);
}

void HeadlessKit::releaseAllKeys() {
    std::fill(std::begin(keys), std::end(keys), 0);
}

bool HeadlessKit::controllerState(int index, ControllerState& pad) {
    if (index != 0 || !controllerConnected)
        return false;
    pad = controller;
    return true;
}

MessageAnswer HeadlessKit::messageBox(const std::string& text, const std::string& title,
                                      MessageButtons buttons) {
    MessageAnswer answer = buttons == MessageButtons::Ok ? MessageAnswer::Ok : MessageAnswer::No;
    // A queued answer wins whatever the buttons: with one Yes queued, two Yes/No boxes answer Yes,
    // then No.
    if (!answers.empty()) {
        answer = answers.front();
        answers.pop_front();
    }
    boxes.push_back({text, title, buttons, answer});
    return answer;
}
