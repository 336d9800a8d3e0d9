// The one zlib function the game uses (the replay files' CRC-32), for the browser build: Debian's
// zlib has no WebAssembly library and emscripten's is a download. Found before any other zlib.h
// by the em++ build alone; WebCrc32.cpp computes it.
#pragma once

#include <cstddef>

extern "C" unsigned long crc32_z(unsigned long crc, const unsigned char* buf, std::size_t len);
