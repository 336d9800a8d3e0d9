#include "render/FrameTables.h"

#include "render/kernels/AlphaTable.h"
#include "render/kernels/BlendDispatch.h"
#include "render/kernels/TermPlanes.h"

#include <algorithm>
#include <cstring>
#include <new>

using drawkernels::kAlpha;

// Each pixel's eight floats start 16-byte aligned, so the blends load them with aligned loads
// that fold into their arithmetic. Asked of new explicitly: it gives 16 by default here, but 8 in
// WebAssembly.
void FrameTables::AlignedFloats::operator()(float* floats) const {
    ::operator delete[](floats, std::align_val_t(kTermAlignment));
}

const float* FrameTables::blendTermsOf(const std::uint8_t* pixels, long available) {
    BlendTerms* made = terms.find(pixels);
    if (made && made->available >= available)
        return made->versions.back().get() + 4;
    BlendTerms& kept = made ? *made : terms.add(pixels);
    // Left unset by new: every float is written below. A header of four floats holds the pixel
    // count the planes after the terms are laid out by (see drawkernels::planesOf); after the
    // planes, zeros that a last step's masked-out lanes may read.
    kept.versions.emplace_back(new (
        std::align_val_t(kTermAlignment)) float[std::size_t(available) * 12 + 4 + drawkernels::kPlanesPast]);
    kept.available = available;
    float* const pixelTerms = kept.versions.back().get() + 4;
    std::memcpy(pixelTerms - 4, &available, sizeof available);
    float* const planes = pixelTerms + std::size_t(available) * 8;
    std::fill(planes + 4 * available, planes + 4 * available + drawkernels::kPlanesPast, 0.0f);
    for (long i = 0; i < available; ++i) {
        const std::uint8_t* p = pixels + i * 4;
        const float a = kAlpha.a[p[3]];
        planes[i] = p[0] * a;
        planes[available + i] = p[1] * a;
        planes[2 * available + i] = p[2] * a;
        planes[3 * available + i] = kAlpha.inverse[p[3]];
    }
    drawkernels::fillPixelTerms(pixels, available, pixelTerms);
    return pixelTerms;
}

const int* FrameTables::rowSpansOf(const std::uint8_t* pixels, long available, int w) {
    if (const RowSpans* made = spans.find(pixels))
        return made->w == w ? made->spans.data() : nullptr;
    RowSpans& kept = spans.add(pixels);
    kept.w = w;
    // Every row the image has at this width, whatever the box's height: a later call may name the
    // same pixels with a taller box.
    const long rows = (available + w - 1) / w;
    kept.spans.assign(std::size_t(rows) * 2, 0);
    for (long r = 0; r < rows; ++r) {
        const long rowStart = r * w;
        const int columns = available - rowStart < w ? static_cast<int>(available - rowStart) : w;
        const std::uint8_t* row = pixels + rowStart * 4;
        int from = 0, to = columns;
        while (from < to && row[from * 4 + 3] == 0)
            ++from;
        while (to > from && row[(to - 1) * 4 + 3] == 0)
            --to;
        kept.spans[std::size_t(r) * 2] = from;
        kept.spans[std::size_t(r) * 2 + 1] = to;
    }
    return kept.spans.data();
}

void FrameTables::clear() {
    terms.clear();
    spans.clear();
}
