#include "platform/web/WebKit.h"

#include "platform/kit/ImageLoader.h"

#include <emscripten.h>
#ifdef __wasm_simd128__
#include <wasm_simd128.h>
#endif

#include <cstring>

// The page's side: web/game/kavoryn-page.js (linked in as a JavaScript library).
extern "C" {
void kvPagePresent(const std::uint8_t* rgba, int width, int height);
void kvPageText(int x, int y, std::uint32_t argb, const char* text, const char* face, int height, int bold);
int kvPageMessageBox(const char* text, const char* title, int yesNo);
}

namespace {
// Windows' generic modifier codes for the left and right keys (0xA0..0xA5 -> 0x10..0x12), as the
// desktop's keyboard state reports both.
int genericModifier(int virtualKey) {
    return virtualKey >= 0xA0 && virtualKey <= 0xA5 ? 0x10 + (virtualKey - 0xA0) / 2 : 0;
}
} // namespace

WebKit::WebKit() : started(emscripten_get_now()) {}

bool WebKit::openScreen(int& w, int& h) {
    if (w <= 0 || h <= 0)
        return false;
    width = w;
    height = h;
    // A new game in the same page (a second watch, say) opens the screen again after the last
    // one closed the kit.
    closed = false;
    updates = 0;
    screen.assign(std::size_t(w) * h * 4, 0);
    shown.assign(screen.size(), 255);
    return true;
}

bool WebKit::update() {
    // The first update comes before the game has drawn anything: there is no frame to show yet.
    if (updates++ > 0 && !screen.empty())
        present();
    return !closed;
}

void WebKit::present() {
    const std::size_t count = std::size_t(width) * height;
    const std::uint8_t* in = screen.data();
    std::uint8_t* out = shown.data();
    std::size_t i = 0;
#ifdef __wasm_simd128__
    // Four pixels a step, byte 3 set to 255 as openScreen left it: the same bytes as the loop below.
    const v128_t opaque = wasm_i32x4_splat(int(0xFF000000u));
    for (; i + 4 <= count; i += 4, in += 16, out += 16) {
        const v128_t bgra = wasm_v128_load(in);
        const v128_t rgb =
            wasm_i8x16_shuffle(bgra, bgra, 2, 1, 0, 3, 6, 5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15);
        wasm_v128_store(out, wasm_v128_or(rgb, opaque));
    }
#endif
    for (; i < count; ++i, in += 4, out += 4) {
        out[0] = in[2];
        out[1] = in[1];
        out[2] = in[0];
    }
    kvPagePresent(shown.data(), width, height);
}

std::uint32_t WebKit::clock() {
    const double now = emscripten_get_now();
    const double hidden = hiddenSince >= 0 ? now - hiddenSince : 0;
    return std::uint32_t(std::uint64_t(now - started - stopped - hidden)); // wraps as the game expects
}

bool WebKit::loadImage(const std::string& path, std::unique_ptr<std::uint8_t[]>& pixels, int& w, int& h) {
    return loadPngFile(path, pixels, w, h);
}

void WebKit::setFont(const std::string& f, int h, int weight) {
    face = f;
    fontHeight = h;
    bold = weight >= 600;
}

void WebKit::drawText(int x, int y, std::uint32_t argb, const std::string& text) {
    if (text.empty())
        return;
    kvPageText(x, y, argb, text.c_str(), face.c_str(), fontHeight, bold ? 1 : 0);
}

void WebKit::keyboardState(std::uint8_t keys[kKeyCount]) {
    for (int k = 0; k < kKeyCount; ++k)
        keys[k] = downKeys[k] | tappedKeys[k];
    std::memset(tappedKeys, 0, sizeof tappedKeys);
    for (int k = 0xA0; k <= 0xA5; ++k)
        if (keys[k])
            keys[genericModifier(k)] = 1;
}

void WebKit::mouseState(MouseState& mouse) {
    const int b = buttons | tappedButtons;
    tappedButtons = 0;
    mouse.x = pointerX;
    mouse.y = pointerY;
    mouse.wheel = 0;
    mouse.left = b & 1;
    mouse.right = b & 2;
    mouse.middle = b & 4;
    mouse.x1 = b & 8;
    mouse.x2 = b & 16;
}

bool WebKit::controllerState(int index, ControllerState& state) {
    if (index != 0 || !padConnected)
        return false;
    state = pad;
    return true;
}

MessageAnswer WebKit::messageBox(const std::string& text, const std::string& title, MessageButtons b) {
    const double began = emscripten_get_now();
    const bool yesNo = b == MessageButtons::YesNo;
    const int pressed = kvPageMessageBox(text.c_str(), title.c_str(), yesNo ? 1 : 0);
    stopped += emscripten_get_now() - began; // the game must not see the time the box was open
    if (!yesNo)
        return MessageAnswer::Ok;
    return pressed ? MessageAnswer::Yes : MessageAnswer::No;
}

void WebKit::keyChanged(int virtualKey, bool down) {
    if (virtualKey <= 0 || virtualKey >= kKeyCount)
        return;
    downKeys[virtualKey] = down ? 1 : 0;
    if (down)
        tappedKeys[virtualKey] = 1;
}

void WebKit::pointerMoved(int x, int y, int stageWidth, int stageHeight) {
    if (width <= 0 || stageWidth <= 0 || stageHeight <= 0)
        return;
    // The stage is letterboxed as the desktop's window is: the same mapping and clamping.
    const Letterbox box(width, height, stageWidth, stageHeight);
    box.windowToBuffer(x, y, stageWidth, stageHeight, pointerX, pointerY);
}

void WebKit::buttonsChanged(int b) {
    tappedButtons |= b & ~buttons;
    buttons = b;
}

void WebKit::setController(bool connected, const ControllerState& state) {
    padConnected = connected;
    if (connected)
        pad = state;
}

void WebKit::setActive(bool active) {
    const double now = emscripten_get_now();
    if (!active && hiddenSince < 0)
        hiddenSince = now;
    if (active && hiddenSince >= 0) {
        stopped += now - hiddenSince;
        hiddenSince = -1;
        // Keys let go while the tab was hidden never sent their release.
        std::memset(downKeys, 0, sizeof downKeys);
        buttons = 0;
    }
}
