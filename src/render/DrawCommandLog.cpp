/*
 * Appends calls by computing each one's block and slot from the count, allocating a block on first
 * use.
 */
#include "render/DrawCommandLog.h"

#include <stdexcept>

void DrawCommandLog::add(const DrawCommand& command) {
    const std::uint32_t shifted = count + kFirstBlock;
    if (shifted < count) throw std::length_error("a frame of more than 4 billion drawing calls");
    // Call 1023 shifts to 2047, the last slot of block 0; call 1024 to 2048, slot 0 of block 1.
    const int block = 31 - __builtin_clz(shifted) - kFirstBlockBits;
    std::unique_ptr<DrawCommand[]>& storage = blocks[std::size_t(block)];
    if (!storage) storage.reset(new DrawCommand[std::size_t(kFirstBlock) << block]);
    storage[shifted - (kFirstBlock << block)] = command;
    ++count;
}
