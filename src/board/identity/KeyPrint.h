// KeyPrint: a player key's fingerprint, the SHA-256 of the key in 64 lowercase hex digits, kept
// beside the slow salted hash so that an operator's ban follows a key under any name. A fast
// unsalted digest gives nothing away for the game's keys (256 random bits each cannot be guessed);
// a key typed by hand into another client is, in a copied database, only as safe as it is hard to
// guess. The fingerprint may be shown and stored; the key itself never is.
#pragma once

#include <string>

namespace KeyPrint {

constexpr std::size_t kDigits = 64;

std::string of(const std::string& key);

} // namespace KeyPrint
