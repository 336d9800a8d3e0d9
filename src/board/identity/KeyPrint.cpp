/*
 * Writes each digest byte as two digits, high half first, so 32 bytes fill the 64 reserved
 * characters; 0xAF becomes "af".
 */
#include "board/identity/KeyPrint.h"

#include "board/identity/Sha256.h"

std::string KeyPrint::of(const std::string& key) {
    static const char kHex[] = "0123456789abcdef";
    const Sha256::Digest digest = Sha256::of(key.data(), key.size());
    std::string text;
    text.reserve(kDigits);
    for (std::uint8_t b : digest) {
        text += kHex[b >> 4];
        text += kHex[b & 15];
    }
    return text;
}
