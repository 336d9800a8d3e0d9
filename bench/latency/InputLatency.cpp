// InputLatency: from a key pressed to the pixels it changes, measured from outside the program
// under test, as a player's eye would see it. Sends the key through XTest to the named window,
// polls the window's pixels and prints one line per trial with the milliseconds until they
// changed; the keys given are pressed in turn (a menu's down and up, so each trial undoes the
// last). Pixels that change with no key pressed (an animated background) are left out of the
// comparison, found by watching the window untouched first.
//
//   kavoryn_input_latency <window id> <trials> <key>...     (keys as X names: s, w, space)
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Box {
    int x = 0, y = 0, w = 0, h = 0;
};

// The box's pixels, 32 bits each; empty when the window cannot be read.
std::vector<unsigned> grab(Display* display, Window window, const Box& box) {
    XImage* image =
        XGetImage(display, window, box.x, box.y, unsigned(box.w), unsigned(box.h), AllPlanes, ZPixmap);
    std::vector<unsigned> pixels;
    if (!image)
        return pixels;
    pixels.resize(std::size_t(box.w) * std::size_t(box.h));
    if (image->bits_per_pixel == 32) {
        for (int y = 0; y < box.h; ++y)
            std::memcpy(&pixels[std::size_t(y) * std::size_t(box.w)],
                        image->data + std::size_t(y) * std::size_t(image->bytes_per_line),
                        std::size_t(box.w) * 4);
    } else {
        for (int y = 0; y < box.h; ++y)
            for (int x = 0; x < box.w; ++x)
                pixels[std::size_t(y) * std::size_t(box.w) + std::size_t(x)] =
                    unsigned(XGetPixel(image, x, y));
    }
    XDestroyImage(image);
    return pixels;
}

bool changed(const std::vector<unsigned>& a, const std::vector<unsigned>& b,
             const std::vector<bool>& restless) {
    if (a.size() != b.size())
        return true;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i] && !restless[i])
            return true;
    return false;
}

void press(Display* display, KeyCode key, bool down) {
    XTestFakeKeyEvent(display, key, down ? True : False, CurrentTime);
    XFlush(display);
}

// A small box of `whole` around the first pixel the key changed: polling fewer pixels polls more
// often, and the poll's length is the measure's grain. The keys undo each other, so what one
// changed the next changes back.
Box changedBox(const std::vector<unsigned>& a, const std::vector<unsigned>& b,
               const std::vector<bool>& restless, const Box& whole) {
    constexpr int kSide = 64;
    for (int y = 0; y < whole.h; ++y)
        for (int x = 0; x < whole.w; ++x) {
            const std::size_t i = std::size_t(y) * std::size_t(whole.w) + std::size_t(x);
            if (a[i] == b[i] || restless[i])
                continue;
            const int left = std::max(0, std::min(x - kSide / 2, whole.w - kSide));
            const int top = std::max(0, std::min(y - kSide / 2, whole.h - kSide));
            return Box{left, top, std::min(kSide, whole.w), std::min(kSide, whole.h)};
        }
    return Box{};
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s <window id> <trials> <key>...\n", argv[0]);
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "latency: no X display\n");
        return 1;
    }
    const Window window = Window(std::strtoul(argv[1], nullptr, 0));
    const int trials = std::atoi(argv[2]);
    std::vector<KeyCode> keys;
    for (int i = 3; i < argc; ++i) {
        const KeySym sym = XStringToKeysym(argv[i]);
        const KeyCode code = sym == NoSymbol ? 0 : XKeysymToKeycode(display, sym);
        if (code == 0) {
            std::fprintf(stderr, "latency: no key named %s\n", argv[i]);
            return 2;
        }
        keys.push_back(code);
    }
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes)) {
        std::fprintf(stderr, "latency: no window %s\n", argv[1]);
        return 1;
    }
    const Box whole{0, 0, attributes.width, attributes.height};

    // Half a second untouched: what moves by itself.
    std::vector<unsigned> first = grab(display, window, whole);
    std::vector<bool> restless(first.size(), false);
    for (int i = 0; i < 25; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        const std::vector<unsigned> now = grab(display, window, whole);
        for (std::size_t p = 0; p < now.size() && p < first.size(); ++p)
            restless[p] = restless[p] || now[p] != first[p];
    }
    // One press of each key, to find where the keys' changes show.
    Box box;
    for (KeyCode key : keys) {
        const std::vector<unsigned> before = grab(display, window, whole);
        press(display, key, true);
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
        press(display, key, false);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        const Box b = changedBox(before, grab(display, window, whole), restless, whole);
        if (b.w > 0 && box.w == 0)
            box = b;
    }
    if (box.w == 0) {
        std::fprintf(stderr, "latency: the keys changed no pixel\n");
        return 1;
    }
    std::vector<bool> boxRestless(std::size_t(box.w) * std::size_t(box.h));
    for (int y = 0; y < box.h; ++y)
        for (int x = 0; x < box.w; ++x)
            boxRestless[std::size_t(y) * std::size_t(box.w) + std::size_t(x)] =
                restless[std::size_t(y + box.y) * std::size_t(whole.w) + std::size_t(x + box.x)];

    // The gap between trials is random, so that presses fall at every phase of the frame.
    std::mt19937 random(12345);
    std::uniform_int_distribution<int> gapMs(250, 400);
    for (int trial = 0; trial < trials; ++trial) {
        const KeyCode key = keys[std::size_t(trial) % keys.size()];
        std::this_thread::sleep_for(std::chrono::milliseconds(gapMs(random)));
        const std::vector<unsigned> before = grab(display, window, box);
        const Clock::time_point pressed = Clock::now();
        press(display, key, true);
        double ms = -1;
        while (Clock::now() - pressed < std::chrono::milliseconds(200)) {
            // A breath between polls: the display server is one thread, and a poll that never
            // stops would queue the program's own picture behind its requests.
            std::this_thread::sleep_for(std::chrono::microseconds(250));
            if (changed(before, grab(display, window, box), boxRestless)) {
                ms = std::chrono::duration<double, std::milli>(Clock::now() - pressed).count();
                break;
            }
        }
        press(display, key, false);
        if (ms < 0)
            std::printf("lost\n");
        else
            std::printf("%.3f\n", ms);
        std::fflush(stdout);
    }
    XCloseDisplay(display);
    return 0;
}
