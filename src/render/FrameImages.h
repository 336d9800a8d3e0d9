// FrameImages: what a recorded frame works out once per image, by the address of the image's
// pixels. Owned by FrameTables; filled on the game's thread while recording, read by the drawing
// threads, cleared when the frame is finished. A value never moves once added.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>

// The value last found in each of a few slots is kept at hand, so most of drawSprite's look-ups
// skip the hash.
template <class Value> class FrameImages {
  public:
    Value* find(const std::uint8_t* pixels) {
        Recent& near = recent[slot(pixels)];
        if (near.pixels == pixels)
            return near.value;
        const auto made = values.find(pixels);
        if (made == values.end())
            return nullptr;
        near = {pixels, &made->second};
        return near.value;
    }
    Value& add(const std::uint8_t* pixels) {
        Value& value = values[pixels];
        recent[slot(pixels)] = {pixels, &value};
        return value;
    }
    void clear() {
        values.clear();
        for (Recent& r : recent)
            r = {};
    }

  private:
    static std::size_t slot(const std::uint8_t* pixels) {
        const auto bits = reinterpret_cast<std::uintptr_t>(pixels);
        return (bits >> 4 ^ bits >> 10) % kSlots;
    }
    static constexpr std::size_t kSlots = 64;
    struct Recent {
        const std::uint8_t* pixels;
        Value* value; // into values
    };
    std::unordered_map<const std::uint8_t*, Value> values;
    Recent recent[kSlots] = {};
};
