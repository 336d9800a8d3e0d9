// The replay file's building blocks: little-endian integers, variable-length integers (7 bits a
// byte, low bits first), zigzag for signed deltas, the file checksum (zlib's CRC-32) and the
// screen hash (FNV-1a's constants over 64-bit words, docs/replay-format.md). Shared by the writer
// and the reader so the two cannot drift apart.
#pragma once

#include "platform/kit/Kit.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace replaybytes {

void putU16(std::vector<std::uint8_t>& out, std::uint16_t v);
void putU32(std::vector<std::uint8_t>& out, std::uint32_t v);
void putU64(std::vector<std::uint8_t>& out, std::uint64_t v);
std::uint16_t getU16(const std::uint8_t* p);
std::uint32_t getU32(const std::uint8_t* p);
std::uint64_t getU64(const std::uint8_t* p);

// At most five bytes for a 32-bit value.
void putVarint(std::vector<std::uint8_t>& out, std::uint32_t v);
// Reads one from data[at..size), moving at past it; false (at unchanged) when the bytes end
// first or the value does not fit 32 bits.
bool getVarint(const std::uint8_t* data, std::size_t size, std::size_t& at, std::uint32_t& v);

inline std::uint32_t zigzag(std::int32_t v) {
    return (std::uint32_t(v) << 1) ^ std::uint32_t(v >> 31);
}
inline std::int32_t unzigzag(std::uint32_t v) {
    return std::int32_t((v >> 1) ^ (0u - (v & 1u)));
}

// The controller record as stored: its 14 buttons as bits (d-pad up first), its six axes by number
// (triggers left and right, left stick x and y, right stick x and y).
std::uint32_t padButtons(const ControllerState& pad);
void setPadButtons(ControllerState& pad, std::uint32_t bits);
int& padAxis(ControllerState& pad, int i);
constexpr int kPadAxes = 6;
// Mouse buttons as bits: left, right, middle, x1, x2.
std::uint8_t mouseButtons(const MouseState& mouse);
void setMouseButtons(MouseState& mouse, std::uint8_t bits);

std::uint32_t crc32(const std::uint8_t* data, std::size_t size); // 0 for no bytes
std::uint64_t screenHash(const std::uint8_t* data, std::size_t size);

} // namespace replaybytes
