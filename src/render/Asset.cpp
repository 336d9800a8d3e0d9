#include "render/Asset.h"

#include "platform/kit/Kit.h"

#include <cstring>

namespace {
constexpr int kFrames = 32; // the trail strip's animation length
constexpr int kTile = 4;    // frame edge, pixels
constexpr int kReservedFrames = 2048;
} // namespace

bool Asset::load(const std::string& path, const std::string& newName, int newIndex) {
    name = newName;
    index = newIndex;
    if (kit().loadImage(path, pixels, width, height))
        return true;
    // The Asset only reports; its owner decides to close the program.
    kit().messageBox("Unable to load '" + path + "'. \n\n Kavoryn will now close.", "Error Loading",
                     MessageButtons::Ok);
    return false;
}

bool Asset::cutFrames() {
    frameCount = kFrames;
    frames.reserve(kReservedFrames);
    int tileColumn = 0, tileRow = 0;
    for (int f = 0; f < kFrames; ++f) {
        // Zeroed, so a tile that lies (partly) beyond a short strip stays transparent instead of
        // reading past the image.
        std::unique_ptr<std::uint8_t[]> block(new std::uint8_t[kTile * kTile * 4]());
        if (tileColumn * kTile >= width) {
            tileColumn = 0;
            ++tileRow;
        }
        const int left = tileColumn * kTile, top = tileRow * kTile;
        if (pixels) {
            for (int row = 0; row < kTile && top + row < height; ++row) {
                const int columns = width - left < kTile ? width - left : kTile;
                if (columns <= 0)
                    break;
                std::memcpy(block.get() + row * kTile * 4,
                            pixels.get() + (std::size_t(top + row) * width + left) * 4,
                            std::size_t(columns) * 4);
            }
        }
        frames.push_back(std::move(block));
        ++tileColumn;
    }
    // From now on the asset describes one frame.
    width = kTile;
    height = kTile;
    return true;
}
