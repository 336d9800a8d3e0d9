// FrameTables: the per-frame tables of the sprite images a recorded frame draws: each image's blend
// terms and the see-through ends of its rows, worked out once per image and frame instead of at
// every call. Owned by FrameRecorder; made on the game's thread while recording, read by the
// drawing threads, dropped (clear) once the frame is written or discarded.
#pragma once

#include "render/FrameImages.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class FrameTables {
  public:
    // Per source pixel: image x a for blue, green, red and 0, then 1 - a four times; the very floats
    // the blend multiplies out. After them the same by channel (drawkernels::planesOf), for the
    // eight-lane tiers. A later call with more available pixels makes a longer version; earlier ones
    // stay valid until clear.
    const float* blendTermsOf(const std::uint8_t* pixels, long available);
    // Per row of a sprite image read w pixels a row (as many rows as the available pixels make),
    // the first and one past the last column that is not see-through (equal when none is). Null
    // when the image was taken at another width this frame (the rows are scanned then).
    const int* rowSpansOf(const std::uint8_t* pixels, long available, int w);
    void clear();

  private:
    static constexpr std::size_t kTermAlignment = 16; // bytes: the blends' aligned loads
    struct AlignedFloats {
        void operator()(float* floats) const; // frees what new (align_val_t) float[] made
    };
    struct BlendTerms {
        // The newest holds the most pixels; older ones stay until the frame is finished, as
        // recorded calls may point into them.
        std::vector<std::unique_ptr<float[], AlignedFloats>> versions;
        long available = 0;
    };
    FrameImages<BlendTerms> terms;
    struct RowSpans {
        int w;
        std::vector<int> spans;
    };
    FrameImages<RowSpans> spans;
};
