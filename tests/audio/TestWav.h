// Writes small PCM WAV files for the audio tests: a steady tone of a given length, so a test can
// make a sound that ends quickly or one that stays on for as long as the test needs it.
#pragma once

#include <cmath>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace testwav {

constexpr int kRate = 44100; // Hz, stereo, signed 16-bit

// A 440 Hz tone at half scale, `ms` long. False when the file could not be written.
inline bool writeTone(const std::string& path, int ms) {
    const std::uint32_t frames = static_cast<std::uint32_t>(kRate) * ms / 1000;
    std::vector<std::int16_t> samples;
    for (std::uint32_t i = 0; i < frames; ++i) {
        auto s = static_cast<std::int16_t>(16000.0 * std::sin(2.0 * 3.14159265358979 * 440.0 * i / kRate));
        samples.push_back(s);
        samples.push_back(s);
    }
    const std::uint32_t dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    std::ofstream out(path, std::ios::binary);
    auto u32 = [&](std::uint32_t v) {
        for (int b = 0; b < 4; ++b)
            out.put(static_cast<char>(v >> (8 * b)));
    };
    auto u16 = [&](std::uint16_t v) {
        out.put(static_cast<char>(v));
        out.put(static_cast<char>(v >> 8));
    };
    out.write("RIFF", 4);
    u32(36 + dataBytes);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1); // PCM
    u16(2); // stereo
    u32(kRate);
    u32(kRate * 4); // bytes per second
    u16(4);         // bytes per frame
    u16(16);        // bits per sample
    out.write("data", 4);
    u32(dataBytes);
    for (std::int16_t s : samples)
        u16(static_cast<std::uint16_t>(s));
    return static_cast<bool>(out);
}

inline bool writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    return static_cast<bool>(out);
}

} // namespace testwav
