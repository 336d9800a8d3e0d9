/*
 * Converts integers and input state to bytes and back, and computes checksums over buffers.
 * Writers append to the vector low byte first and the readers rebuild values by shifts in the same
 * order, so the bytes do not depend on the processor's byte order or alignment. The fixed-size
 * readers do no bounds check, so their callers must have 2, 4 or 8 readable bytes; getVarint
 * checks the size itself and moves a cursor.
 */
#include "replay/ReplayBytes.h"

#include <zlib.h>

namespace replaybytes {

void putU16(std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.push_back(std::uint8_t(v));
    out.push_back(std::uint8_t(v >> 8));
}

void putU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(std::uint8_t(v >> (8 * i)));
}

void putU64(std::vector<std::uint8_t>& out, std::uint64_t v) {
    for (int i = 0; i < 8; ++i)
        out.push_back(std::uint8_t(v >> (8 * i)));
}

std::uint16_t getU16(const std::uint8_t* p) {
    return std::uint16_t(p[0] | (p[1] << 8));
}

// Each byte is widened to unsigned before its shift: as a plain int, a top byte of 0x80 or more
// shifted by 24 would reach the sign bit.
std::uint32_t getU32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}

std::uint64_t getU64(const std::uint8_t* p) {
    return std::uint64_t(getU32(p)) | std::uint64_t(getU32(p + 4)) << 32;
}

// Seven bits a byte, lowest first, the top bit set while more follow: 300 becomes AC 02, and zero
// is a single 00.
void putVarint(std::vector<std::uint8_t>& out, std::uint32_t v) {
    while (v >= 0x80) {
        out.push_back(std::uint8_t(v | 0x80));
        v >>= 7;
    }
    out.push_back(std::uint8_t(v));
}

// On success moves the cursor past the value; on failure leaves both the cursor and v as they
// were.
bool getVarint(const std::uint8_t* data, std::size_t size, std::size_t& at, std::uint32_t& v) {
    // 64 bits wide because a fifth byte, shifted by 28, can reach bit 34. FF FF FF FF 0F is the
    // largest value accepted; with 1F last it exceeds 32 bits and is refused.
    std::uint64_t value = 0;
    std::size_t i = at;
    for (int shift = 0; shift < 35; shift += 7) {
        if (i >= size)
            return false;
        const std::uint8_t byte = data[i++];
        value |= std::uint64_t(byte & 0x7F) << shift;
        if (!(byte & 0x80)) {
            if (value > 0xFFFFFFFFull)
                return false;
            v = std::uint32_t(value);
            at = i;
            return true;
        }
    }
    return false; // a sixth byte would be needed: not a 32-bit value
}

namespace {
// One table so the writer and the reader agree on the order.
bool ControllerState::*const kPadButtons[14] = {&ControllerState::dpadUp,
                                                &ControllerState::dpadDown,
                                                &ControllerState::dpadLeft,
                                                &ControllerState::dpadRight,
                                                &ControllerState::start,
                                                &ControllerState::back,
                                                &ControllerState::leftThumb,
                                                &ControllerState::rightThumb,
                                                &ControllerState::leftShoulder,
                                                &ControllerState::rightShoulder,
                                                &ControllerState::a,
                                                &ControllerState::b,
                                                &ControllerState::x,
                                                &ControllerState::y};
// An axis's place here is the index padAxis takes.
int ControllerState::*const kPadAxisFields[kPadAxes] = {
    &ControllerState::leftTrigger, &ControllerState::rightTrigger, &ControllerState::thumbLX,
    &ControllerState::thumbLY,     &ControllerState::thumbRX,      &ControllerState::thumbRY};
} // namespace

// Bit i stands for entry i of the button table, so reordering that table changes the meaning of
// masks already stored.
std::uint32_t padButtons(const ControllerState& pad) {
    std::uint32_t bits = 0;
    for (int i = 0; i < 14; ++i)
        if (pad.*kPadButtons[i])
            bits |= 1u << i;
    return bits;
}

// Overwrites all fourteen buttons, releasing those whose bit is clear; higher bits are ignored.
void setPadButtons(ControllerState& pad, std::uint32_t bits) {
    for (int i = 0; i < 14; ++i)
        pad.*kPadButtons[i] = (bits >> i) & 1u;
}

// Returns a reference, so one accessor serves reading and writing; i must lie from 0 to kPadAxes -
// 1.
int& padAxis(ControllerState& pad, int i) {
    return pad.*kPadAxisFields[i];
}

// Left and middle held together give 1 + 4 = 5; setMouseButtons tests the same bits.
std::uint8_t mouseButtons(const MouseState& m) {
    return std::uint8_t((m.left ? 1 : 0) | (m.right ? 2 : 0) | (m.middle ? 4 : 0) | (m.x1 ? 8 : 0) |
                        (m.x2 ? 16 : 0));
}

void setMouseButtons(MouseState& m, std::uint8_t bits) {
    m.left = bits & 1;
    m.right = bits & 2;
    m.middle = bits & 4;
    m.x1 = bits & 8;
    m.x2 = bits & 16;
}

std::uint32_t crc32(const std::uint8_t* data, std::size_t size) {
    // The checksum the format names (polynomial 0xEDB88320, both XORs 0xFFFFFFFF) is zlib's.
    return std::uint32_t(crc32_z(0, data, size));
}

std::uint64_t screenHash(const std::uint8_t* data, std::size_t size) {
    // Eight bytes a step (a byte at a time took 7 ms a screen, a hitch the moment a game pauses);
    // each step is invertible, so two buffers that differ in one word never hash alike, and the
    // shift carries the product's high bits back down.
    std::uint64_t h = 0xCBF29CE484222325ull;
    std::size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        h ^= getU64(data + i);
        h *= 0x100000001B3ull;
        h ^= h >> 32;
    }
    // The last one to seven bytes go in singly: 20 bytes make two word steps, then four of these.
    for (; i < size; ++i) {
        h ^= data[i];
        h *= 0x100000001B3ull;
    }
    return h;
}

} // namespace replaybytes
