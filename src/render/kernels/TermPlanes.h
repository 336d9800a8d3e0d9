// TermPlanes: the per-frame blend terms of a sprite image laid out by channel, as the eight-lane
// tiers read them (FrameTables::blendTermsOf keeps them after the pixel by pixel terms). Plain
// C++; the pointers point into a FrameTables entry and live until the frame is finished.
#pragma once

#include <cstddef>
#include <cstring>

namespace drawkernels {

// The terms by channel: image x a for blue, for green, for red, then 1 - a, each a run of one float
// per source pixel.
struct TermPlanes {
    const float* blue;
    long stride; // floats from one channel's run to the next
};
// Floats kept after the planes, so eight lanes from any pixel of the last run stay in the array.
constexpr std::size_t kPlanesPast = 8;
inline TermPlanes planesOf(const float* terms) {
    long available;
    std::memcpy(&available, terms - 4, sizeof available);
    return {terms + std::size_t(available) * 8, available};
}

// The four planes of one source row from its first pixel on, each by its own pointer so a row's
// steps keep them in registers.
struct PlaneRow {
    const float *blue, *green, *red, *keep;
};
inline PlaneRow planeRow(const TermPlanes& planes, long rowStart) {
    const float* const blue = planes.blue + rowStart;
    return {blue, blue + planes.stride, blue + 2 * planes.stride, blue + 3 * planes.stride};
}

} // namespace drawkernels
