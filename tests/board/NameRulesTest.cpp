// Which names the board takes: any script, trimmed, 1 to 24 code points, nothing invisible.
#include "board/identity/NameRules.h"
#include "board/http/PageRoutes.h"

#include <gtest/gtest.h>

TEST(NameRules, TakesPrintableNamesInAnyScriptAndRefusesTheInvisible) {
    struct Case {
        const char* what;
        std::string raw;
        bool accepted;
        // The name expected after trimming; it is compared only for accepted names.
        std::string trimmed;
    };
    // Length is counted in code points: 24 of two bytes each, 48 bytes in all, pass, while 25
    // single-byte letters do not. Some literals are split, as in "A\x01" "B", because a hex escape
    // takes in every hex digit that follows and would swallow the B. Among the malformed ones, C0
    // AF spells '/' in two bytes where one is enough, ED A0 80 is U+D800, and F4 90 80 80 is
    // U+110000, just past the last code point.
    const Case cases[] = {
        {"plain", "Ann", true, "Ann"},
        {"trimmed both ends", " \t Ann Lee \n", true, "Ann Lee"},
        {"markup is just characters", "<svg onload=alert(1)>", true, "<svg onload=alert(1)>"},
        {"Cyrillic", "\xD0\x90\xD0\xBD\xD1\x8F", true, "\xD0\x90\xD0\xBD\xD1\x8F"},
        {"Japanese", "\xE3\x82\xA2\xE3\x83\xB3", true, "\xE3\x82\xA2\xE3\x83\xB3"},
        {"an emoji", "\xF0\x9F\x9A\x80", true, "\xF0\x9F\x9A\x80"},
        {"24 code points of two bytes", std::string(24 * 2, 'x').replace(0, 48, [] { std::string s; for (int i = 0; i < 24; ++i) s += "\xC3\xA9"; return s; }()), true, [] { std::string s; for (int i = 0; i < 24; ++i) s += "\xC3\xA9"; return s; }()},
        {"25 code points", std::string(25, 'x'), false, ""},
        {"only spaces", "    ", false, ""},
        {"empty", "", false, ""},
        {"a control character", "A\x01" "B", false, ""},
        {"DEL", "A\x7F" "B", false, ""},
        {"a C1 control", "A\xC2\x85" "B", false, ""},
        {"a soft hyphen", "A\xC2\xAD" "B", false, ""},
        {"a zero-width joiner", "A\xE2\x80\x8D" "B", false, ""},
        {"a right-to-left override", "A\xE2\x80\xAE" "B", false, ""},
        {"a line separator", "A\xE2\x80\xA8" "B", false, ""},
        {"a byte order mark", "\xEF\xBB\xBF" "Ann", false, ""},
        {"a tag character", "A\xF3\xA0\x80\x81", false, ""},
        {"a Hangul filler", "\xE3\x85\xA4", false, ""},
        {"an overlong slash", "A\xC0\xAF", false, ""},
        {"an encoded surrogate", "A\xED\xA0\x80", false, ""},
        {"a cut sequence", "A\xE3\x82", false, ""},
        {"past U+10FFFF", "A\xF4\x90\x80\x80", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string trimmed, reason;
        // The reason is attached to the check, so a name refused by mistake says why in the test's
        // output.
        EXPECT_EQ(NameRules::accept(c.raw, trimmed, reason), c.accepted) << reason;
        // A refusal must always come with a reason; what `trimmed` then holds is not checked.
        if (c.accepted) EXPECT_EQ(trimmed, c.trimmed);
        else EXPECT_FALSE(reason.empty());
    }
}

TEST(PageRoutes, OnlyPlainRelativePathsNameAFile) {
    struct Case {
        const char* path;
        bool safe;
    };
    // The refused paths have an empty segment (from a leading, doubled or trailing slash, or an
    // empty path), a segment that starts with a dot, or a character such as a space, backslash,
    // percent sign or non-ASCII byte. A dot inside a segment is fine, as in index.html. Refusing
    // '%' means that an encoded slash is not left for a later step to decode.
    const Case cases[] = {
        {"index.html", true}, {"images/ship.png", true}, {"kavoryn.wasm", true},
        {"", false}, {"/etc/passwd", false}, {"../secret", false}, {"a/../../b", false},
        {"a//b", false}, {"a/", false}, {".hidden", false}, {"a/.git/config", false},
        {"a b.html", false}, {"a\\b", false}, {"a%2f..", false}, {"caf\xC3\xA9.png", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(PageRoutes::safeRelative(c.path), c.safe);
    }
}
