// libFuzzer target for the PNG loader: any bytes either load as an image within the size limits,
// whose every pixel can be read, or are refused with the outputs untouched.
#include "platform/kit/ImageLoader.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void check(bool ok, const char* what) {
    if (ok)
        return;
    std::fprintf(stderr, "png fuzz: %s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    IMG_Init(IMG_INIT_PNG);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::unique_ptr<std::uint8_t[]> pixels;
    int width = -1, height = -1;
    if (!loadPngBytes(data, size, pixels, width, height)) {
        check(pixels == nullptr && width == -1 && height == -1, "a refused image changed the outputs");
        return 0;
    }
    check(pixels != nullptr, "a loaded image has no pixels");
    check(imageSizeAllowed(std::uint32_t(width), std::uint32_t(height)),
          "a loaded image is beyond the limits");
    // Touching every byte lets AddressSanitizer see a buffer shorter than width x height x 4.
    unsigned sum = 0;
    for (std::size_t i = 0; i < std::size_t(width) * std::size_t(height) * 4; ++i)
        sum += pixels[i];
    volatile unsigned keep = sum;
    (void)keep;
    return 0;
}
