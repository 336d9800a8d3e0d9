// The key fingerprint's digest held to SHA-256's published test vectors, and to lengths either
// side of the padding's block boundaries, where a hand-written digest goes wrong first.
#include "board/identity/KeyPrint.h"
#include "board/identity/Sha256.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Writes each byte as two digits, high half first, so 0xba becomes "ba" and the 32 bytes become 64
// characters.
std::string hex(const Sha256::Digest& d) {
    static const char kHex[] = "0123456789abcdef";
    std::string text;
    for (std::uint8_t b : d) {
        text += kHex[b >> 4];
        text += kHex[b & 15];
    }
    return text;
}

// The message is a std::string so that its length travels with it and the long ones can be built
// by repetition.
struct Vector {
    const char* name;
    std::string message;
    const char* digest;
};

} // namespace

TEST(Sha256, MatchesTheStandardsVectorsAndEveryPaddingBoundary) {
    // Padding adds one marker byte and an 8-byte length, then fills up to a multiple of 64. At 63
    // bytes the marker completes the block and the length spills into the next. 119 + 1 + 8 is
    // exactly 128, so two blocks just suffice. 128 bytes fill two blocks and leave the padding a
    // third to itself.
    const Vector cases[] = {
        {"empty", "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"two blocks, 448 bits", "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {"a million a", std::string(1000000, 'a'),
         "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
        // 55 bytes leave just room for the length in one block, 56 need a second; 64 fill a block.
        {"55 bytes", std::string(55, 'k'),
         "94abcc11f65698688ffc2858efb9b3d55f20c579abaad82735ae6817887595f4"},
        {"56 bytes", std::string(56, 'k'),
         "493a700b8fd71c2a186c018e1d3a9b1bebbcec358a13daa67e76a788fddc2e07"},
        {"63 bytes", std::string(63, 'k'),
         "d4bacb34b88e17aabe42b5e49c36ab951d4fe19a13c11410eebbc73265e4edfe"},
        {"64 bytes", std::string(64, 'k'),
         "2519b49bcf69feac270ac3c8631539e8caed4c7e6a62c6cc5511228a61780745"},
        {"65 bytes", std::string(65, 'k'),
         "f39cdc2584758c99cf81c1f41d2572f54e17066afffc9d187aeafe5f7cbe2122"},
        {"119 bytes", std::string(119, 'k'),
         "4faa65f0aeec8078317ebc05630903148e3a809f66bb1b68ce6f50139f0dc051"},
        {"128 bytes, the longest key", std::string(128, 'k'),
         "69cd344d20fee04179a672ea3b2929da884e03975100369c926dedc642b5a364"},
    };
    for (const Vector& v : cases) {
        SCOPED_TRACE(v.name);
        // The size is passed along with the pointer, so the empty message is hashed as zero bytes.
        EXPECT_EQ(hex(Sha256::of(v.message.data(), v.message.size())), v.digest);
    }
}

TEST(KeyPrint, IsTheKeysDigestInLowercaseHex) {
    // The same digest as for "abc" above: nothing is mixed in with the key, neither salt nor
    // prefix, so equal keys have equal fingerprints.
    EXPECT_EQ(KeyPrint::of("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}
