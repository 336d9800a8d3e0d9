// Temporary entry point until World exists: opens the screen and shows a moving test pattern,
// so the kit can be seen working in a real window.
#include "platform/Kit.h"
#include "platform/SdlKit.h"

#include <cstdint>

namespace {

void drawTestPattern(std::uint8_t* screen, int width, int height, std::uint32_t ms) {
    const int shift = int(ms / 10);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = screen + std::size_t(y) * width * 4;
        for (int x = 0; x < width; ++x) {
            const bool grid = (x + shift) % 64 == 0 || y % 64 == 0;
            row[x * 4 + 0] = grid ? 255 : std::uint8_t(x * 255 / width);        // blue
            row[x * 4 + 1] = grid ? 255 : std::uint8_t((y + shift) & 0xFF);     // green
            row[x * 4 + 2] = grid ? 255 : std::uint8_t(y * 255 / height);       // red
            row[x * 4 + 3] = 255;
        }
    }
    // A white frame marks the buffer's edges, so letterboxing shows clearly.
    for (int x = 0; x < width; ++x)
        for (int y : {0, height - 1}) *reinterpret_cast<std::uint32_t*>(screen + (std::size_t(y) * width + x) * 4) = 0xFFFFFFFF;
    for (int y = 0; y < height; ++y)
        for (int x : {0, width - 1}) *reinterpret_cast<std::uint32_t*>(screen + (std::size_t(y) * width + x) * 4) = 0xFFFFFFFF;
}

} // namespace

int main() {
    SdlKit sdl;
    installKit(&sdl);
    int width = 1280, height = 720;
    if (!kit().openScreen(width, height)) return 1;
    kit().setFont("Tahoma", 24, 700);
    while (kit().update()) {
        drawTestPattern(kit().screenBuffer(), width, height, kit().clock());
        kit().drawText(40, 40, 0xFF00FF00, "Kavoryn test pattern");
    }
    kit().close();
    installKit(nullptr);
    return 0;
}
