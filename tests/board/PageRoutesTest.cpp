// Which request paths may name a file the board serves.
#include "board/http/PageRoutes.h"

#include <gtest/gtest.h>

// The false rows cover the empty path, a slash at either end or doubled, a segment led by a dot,
// and the space, backslash, percent sign and non-ASCII byte, each of which is refused even inside
// an otherwise plain name.
TEST(PageRoutes, OnlyPlainRelativePathsNameAFile) {
    struct Case {
        const char* path;
        bool safe;
    };
    const Case cases[] = {
        {"index.html", true},   {"images/ship.png", true}, {"kavoryn.wasm", true},     {"", false},
        {"/etc/passwd", false}, {"../secret", false},      {"a/../../b", false},       {"a//b", false},
        {"a/", false},          {".hidden", false},        {"a/.git/config", false},   {"a b.html", false},
        {"a\\b", false},        {"a%2f..", false},         {"caf\xC3\xA9.png", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(PageRoutes::safeRelative(c.path), c.safe);
    }
}
