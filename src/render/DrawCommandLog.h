// DrawCommandLog: a recorded frame's calls in call order, kept in blocks that never move once made,
// so the drawing thread may read the calls already added while the game's thread adds more (a
// vector would move them all when it grows). Block k holds 1024 << k calls, so a few blocks cover
// any frame; they are kept from frame to frame and only the count starts again.
#pragma once

#include "render/DrawCommand.h"

#include <array>
#include <cstdint>
#include <memory>

class DrawCommandLog {
public:
    std::uint32_t size() const { return count; }
    bool empty() const { return count == 0; }
    void clear() { count = 0; }
    // Appends a copy; it stays where it is until the log is cleared.
    void add(const DrawCommand& command);

    const DrawCommand& operator[](std::uint32_t index) const {
        const std::uint32_t shifted = index + kFirstBlock;
        const int block = 31 - __builtin_clz(shifted) - kFirstBlockBits;
        return blocks[std::size_t(block)][shifted - (kFirstBlock << block)];
    }

private:
    static constexpr int kFirstBlockBits = 10;
    static constexpr std::uint32_t kFirstBlock = 1u << kFirstBlockBits;
    // Enough blocks for every index a 32-bit count can reach.
    std::array<std::unique_ptr<DrawCommand[]>, 32 - kFirstBlockBits> blocks;
    std::uint32_t count = 0;
};
