// Sha256: the SHA-256 digest (FIPS 180-4) of a short byte string, for the key fingerprints the
// board bans by. Self-contained because none of the board's own libraries exports one; held to the
// standard's test vectors. Not for anything that must resist guessing: a key is fingerprinted
// this fast only because the game's keys are long random strings.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace Sha256 {

using Digest = std::array<std::uint8_t, 32>;

Digest of(const void* data, std::size_t size);

} // namespace Sha256
