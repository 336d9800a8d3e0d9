/*
 * Walks a PNG's chunk structure without decoding it, so a wrong signature, an oversized header or
 * a cut-off file is refused before the decoder runs. Acceptance comes only on reaching a whole
 * IEND chunk; bytes after it are not looked at.
 */
#include "platform/kit/PngChecks.h"

#include <cstring>

namespace {

constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr std::size_t kChunkFrame = 12;              // length, type and checksum around a chunk's data
constexpr std::uint32_t kLongestChunk = 0x7FFFFFFFu; // the format's own limit on a chunk's length

std::uint32_t bigEndian(const std::uint8_t* b) {
    return std::uint32_t(b[0]) << 24 | std::uint32_t(b[1]) << 16 | std::uint32_t(b[2]) << 8 | b[3];
}

} // namespace

bool imageSizeAllowed(std::uint32_t width, std::uint32_t height) {
    return width > 0 && height > 0 && width <= kMaxImageSide && height <= kMaxImageSide &&
           std::uint64_t(width) * height <= kMaxImagePixels;
}

bool pngChecksPass(const std::uint8_t* data, std::size_t size) {
    // The signature, then IHDR's length, type, width and height.
    if (data == nullptr || size < sizeof kSignature + 16 ||
        std::memcmp(data, kSignature, sizeof kSignature) != 0)
        return false;
    if (std::memcmp(data + 12, "IHDR", 4) != 0)
        return false;
    if (!imageSizeAllowed(bigEndian(data + 16), bigEndian(data + 20)))
        return false;
    for (std::size_t at = sizeof kSignature;;) {
        if (size - at < kChunkFrame)
            return false;
        const std::uint32_t length = bigEndian(data + at);
        // Subtracting from size, rather than adding to at, cannot overflow, and it keeps at no
        // larger than size for the next round.
        if (length > kLongestChunk || size - at - kChunkFrame < length)
            return false;
        if (std::memcmp(data + at + 4, "IEND", 4) == 0)
            return true;
        // An IHDR of 13 data bytes moves at from 8 to 33.
        at += kChunkFrame + std::size_t(length);
    }
}
