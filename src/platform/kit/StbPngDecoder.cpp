#include "platform/kit/StbPngDecoder.h"

#include "platform/kit/PngChecks.h"

#include <climits>

// Only the PNG reader, and no file access of its own: the caller hands it the bytes.
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

bool decodePngWithStb(const std::uint8_t* data, std::size_t size, std::unique_ptr<std::uint8_t[]>& pixels,
                      int& width, int& height) {
    if (data == nullptr || size > std::size_t(INT_MAX) || !pngChecksPass(data, size))
        return false;
    int w = 0, h = 0, channels = 0;
    // Four channels asked for: grey, palette and colour-keyed images come out as R,G,B,A with the
    // key's pixels at alpha 0, as SDL's conversion to ARGB8888 gives them.
    stbi_uc* rgba = stbi_load_from_memory(data, int(size), &w, &h, &channels, 4);
    if (rgba == nullptr)
        return false;
    if (w <= 0 || h <= 0) {
        stbi_image_free(rgba);
        return false;
    }
    const std::size_t count = std::size_t(w) * std::size_t(h);
    std::unique_ptr<std::uint8_t[]> out(new std::uint8_t[count * 4]);
    for (std::size_t i = 0; i < count; ++i) {
        out[i * 4 + 0] = rgba[i * 4 + 2];
        out[i * 4 + 1] = rgba[i * 4 + 1];
        out[i * 4 + 2] = rgba[i * 4 + 0];
        out[i * 4 + 3] = rgba[i * 4 + 3];
    }
    stbi_image_free(rgba);
    pixels = std::move(out);
    width = w;
    height = h;
    return true;
}
