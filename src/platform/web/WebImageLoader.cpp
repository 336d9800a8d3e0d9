// ImageLoader.h in the browser build: the file read whole, then decoded by StbPngDecoder, which
// makes the desktop loader's checks before decoding.
#include "platform/kit/ImageLoader.h"
#include "platform/kit/StbPngDecoder.h"

#include <fstream>
#include <iterator>
#include <vector>

bool loadPngFile(const std::string& path, std::unique_ptr<std::uint8_t[]>& pixels, int& width, int& height) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    return !bytes.empty() && decodePngWithStb(bytes.data(), bytes.size(), pixels, width, height);
}

bool loadPngBytes(const std::uint8_t* data, std::size_t size, std::unique_ptr<std::uint8_t[]>& pixels, int& width,
                  int& height) {
    return data != nullptr && size > 0 && decodePngWithStb(data, size, pixels, width, height);
}
