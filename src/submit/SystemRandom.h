// The system's source of secret random bytes, for the player's key: getrandom on Linux,
// BCryptGenRandom on Windows (SystemRandomPosix.cpp, SystemRandomWindows.cpp, chosen by CMake).
#pragma once

#include <cstddef>
#include <string>

// Fills size bytes; false with a one-line reason when the system gives none.
bool systemRandomBytes(void* bytes, std::size_t size, std::string& reason);
