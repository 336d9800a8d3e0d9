// ImageLoader.h in the browser build: the file read whole, then decoded by StbPngDecoder, which
// makes the desktop loader's checks before decoding.
#include "platform/kit/ImageLoader.h"
#include "platform/kit/StbPngDecoder.h"

#include <fstream>
#include <vector>

bool loadPngFile(const std::string& path, std::unique_ptr<std::uint8_t[]>& pixels, int& width, int& height) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in)
        return false;
    // Read whole in one call: byte by byte through the stream took a tenth of a start-up.
    const std::streamoff size = in.tellg();
    if (size <= 0)
        return false;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    in.seekg(0);
    if (!in.read(reinterpret_cast<char*>(bytes.data()), size))
        return false;
    return decodePngWithStb(bytes.data(), bytes.size(), pixels, width, height);
}

bool loadPngBytes(const std::uint8_t* data, std::size_t size, std::unique_ptr<std::uint8_t[]>& pixels,
                  int& width, int& height) {
    return data != nullptr && size > 0 && decodePngWithStb(data, size, pixels, width, height);
}
