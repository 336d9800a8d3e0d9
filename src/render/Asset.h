// Asset: one image from images/, kept as B,G,R,A pixels in the screen's byte order so Draw can
// copy or blend it directly. Held by shared pointers in a mode's or a menu's asset list; owns its
// pixels and frame blocks.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Asset {
  public:
    Asset() = default;

    // Stores name and index, then loads the file. On failure shows the "Error Loading" box and
    // returns false, keeping name and index; the caller decides to close the program.
    bool load(const std::string& path, const std::string& name, int index);
    // Cuts the image into 32 frames of 4 x 4 (left to right, then down a band); always true.
    bool cutFrames();
    std::string getName() const { return name; }

    std::vector<std::unique_ptr<std::uint8_t[]>>
        frames;                             // 64-byte 4 x 4 blocks, frame order; empty unless cut
    std::unique_ptr<std::uint8_t[]> pixels; // width x height B,G,R,A; null when not loaded
    int width = 0;                          // pixels; 4 after cutFrames
    int height = 0;                         // pixels; 4 after cutFrames
    int frameCount = 0;                     // 0 for a still image, 32 once cut
    int index = 0;                          // position in its asset list
    std::string name;                       // the lookup name, e.g. "bullet"
};
