// ReplayFile: one recorded game as it lies on disk (docs/replay-format.md): which mode, how to
// rebuild the state the game began in (the generator's state and the session's frames before
// it), the kit's answers as two change streams, the result the player saw, and a checksum.
// Plain data with its encoder and a reader that refuses anything damaged with a one-line reason.
#pragma once

#include "mode/Mode.h"

#include <cstdint>
#include <string>
#include <vector>

class ReplayFile {
  public:
    static constexpr std::uint16_t kVersion = 1;
    static constexpr std::size_t kMaxBytes = 64u << 20; // larger files are refused unread

    struct Result {
        std::uint32_t score = 0;
        std::uint32_t frames = 0; // the game's frames: its first to its last, both counted
        std::uint64_t hash = 0;   // screen hash of the buffer the game's last frame drew
        bool operator==(const Result& o) const {
            return score == o.score && frames == o.frames && hash == o.hash;
        }
    };

    Mode mode = Mode::Evolved;             // stored as its number, one byte
    std::uint32_t randomState = 1;         // the generator's state when the session began
    std::uint32_t sessionFrames = 0;       // frames from the program's start; the last is the game's last
    std::uint32_t firstFrame = 0;          // 1-based: the session frame in which the game's mode started
    std::vector<std::uint8_t> clockStream; // every clock reading, as runs of equal readings
    std::vector<std::uint8_t> inputStream; // keyboard, mouse, controller and box answers, as changes
    Result result;

    std::vector<std::uint8_t> encode() const;
    // False with a one-line reason for anything that is not a whole, current replay.
    static bool decode(const std::uint8_t* data, std::size_t size, ReplayFile& out, std::string& error);
    static bool load(const std::string& path, ReplayFile& out, std::string& error);
    // Crash-safe: a staged file beside it is written, flushed and renamed over it, so the old
    // file stays whole until the new one is.
    bool save(const std::string& path, std::string& error) const;
};
