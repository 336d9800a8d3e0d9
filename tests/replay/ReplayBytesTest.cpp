// The replay file's checksum against published CRC-32 values: files written before and after
// any change of how it is computed must keep verifying.
#include "replay/ReplayBytes.h"

#include <gtest/gtest.h>

#include <string>

TEST(ReplayBytes, ChecksumIsTheStandardCrc32) {
    struct Case {
        const char* name;
        std::string bytes;
        std::uint32_t crc;
    };
    const Case cases[] = {
        {"no bytes", "", 0x00000000u},
        {"the usual check string", "123456789", 0xCBF43926u},
        {"one byte", "a", 0xE8B7BE43u},
        {"a zero byte counts", std::string(1, '\0'), 0xD202EF8Du},
        {"a sentence", "The quick brown fox jumps over the lazy dog", 0x414FA339u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto* data = reinterpret_cast<const std::uint8_t*>(c.bytes.data());
        EXPECT_EQ(replaybytes::crc32(data, c.bytes.size()), c.crc);
    }
}
