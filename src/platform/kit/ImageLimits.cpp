// The size rule of ImageLoader.h, apart from the SDL decoding so the browser build's loader
// (StbPngDecoder) shares it.
#include "platform/kit/ImageLoader.h"

bool imageSizeAllowed(std::uint32_t width, std::uint32_t height) {
    return width > 0 && height > 0 && width <= kMaxImageSide && height <= kMaxImageSide &&
           std::uint64_t(width) * height <= kMaxImagePixels;
}
