// zlib's crc32_z for the browser build (zlib/zlib.h): the same polynomial (0xEDB88320, reflected),
// the same XORs in and out, so a running value continues across calls as zlib's does. node's
// verification of the golden replays holds it to the desktop's, which uses zlib itself.
#include "platform/web/zlib/zlib.h"

#include <array>
#include <cstdint>

namespace {
const std::array<std::uint32_t, 256> kTable = [] {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t c = n;
        for (int bit = 0; bit < 8; ++bit)
            c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
        table[n] = c;
    }
    return table;
}();
} // namespace

extern "C" unsigned long crc32_z(unsigned long crc, const unsigned char* buf, std::size_t len) {
    if (buf == nullptr)
        return 0; // zlib's answer for the initial value
    std::uint32_t c = ~std::uint32_t(crc);
    for (std::size_t i = 0; i < len; ++i)
        c = kTable[(c ^ buf[i]) & 0xFF] ^ (c >> 8);
    return ~c;
}
