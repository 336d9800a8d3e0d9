/*
 * Turns a name from UTF-8 into code points, trims and checks those, and encodes the kept range
 * back into UTF-8. Working on code points lets the length limit and the character tests ignore how
 * many bytes a character takes. The steps run in a fixed order, and the first one that fails sets
 * the reason and ends the check.
 */
#include "settings/PlayerName.h"

#include <cstdint>
#include <vector>

namespace {

// Counted in code points, not bytes: 24 of them can take up to 96 bytes, and a combining accent
// counts as one of its own.
constexpr std::size_t kMostCharacters = 24;

// Decodes strict UTF-8 (no overlong forms, surrogates or values past U+10FFFF); false on any flaw.
bool decode(const std::string& text, std::vector<char32_t>& out) {
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = std::uint8_t(text[i]);
        // The lead byte's high bits give the number of bytes that follow; a stray continuation
        // byte (0x80 to 0xBF) or a lead from 0xF8 up gives -1.
        int extra = lead < 0x80 ? 0 : (lead & 0xE0) == 0xC0 ? 1 : (lead & 0xF0) == 0xE0 ? 2 : (lead & 0xF8) == 0xF0 ? 3 : -1;
        // The last continuation byte must lie inside the text, or the loop below would read past
        // its end; a single byte passes in any case.
        if (extra < 0 || i + std::size_t(extra) >= text.size() + (extra == 0 ? 1 : 0)) return false;
        char32_t c = extra == 0 ? lead : extra == 1 ? lead & 0x1F : extra == 2 ? lead & 0x0F : lead & 0x07;
        for (int k = 1; k <= extra; ++k) {
            const auto next = std::uint8_t(text[i + std::size_t(k)]);
            if ((next & 0xC0) != 0x80) return false;
            // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
            c = c << 6 | (next & 0x3F);
        }
        // The smallest value that needs each length, indexed by extra: C0 AF decodes to 0x2F,
        // below 0x80, and is refused as overlong.
        static const char32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
        if (c < kLeast[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
        out.push_back(c);
        i += std::size_t(extra) + 1;
    }
    return true;
}

// Controls, separators that break lines, and the formatting characters that show nothing
// (zero widths, direction marks and overrides, the soft hyphen, tags, the byte order mark),
// and code points no character is assigned to for good (noncharacters).
bool unseenOrControl(char32_t c) {
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return true;
    if (c == 0xAD || c == 0x34F || c == 0x61C || c == 0x115F || c == 0x1160 || c == 0x17B4 || c == 0x17B5 ||
        c == 0x180E || c == 0x3164 || c == 0xFEFF || c == 0xFFA0)
        return true;
    if ((c >= 0x180B && c <= 0x180F) || (c >= 0x200B && c <= 0x200F) || (c >= 0x2028 && c <= 0x202E) ||
        (c >= 0x2060 && c <= 0x206F) || (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0xFFF9 && c <= 0xFFFB) ||
        (c >= 0x1D173 && c <= 0x1D17A) || (c >= 0xE0000 && c <= 0xE0FFF))
        return true;
    // The mask catches the last two code points of each plane, such as 0x1FFFE and 0x1FFFF.
    if ((c >= 0xFDD0 && c <= 0xFDEF) || (c & 0xFFFE) == 0xFFFE) return true;
    return false;
}

// Tabs and line breaks are not spaces here, so at either end of a name they are refused as
// controls instead of being trimmed.
bool isSpace(char32_t c) { return c == ' ' || c == 0xA0 || c == 0x3000 || (c >= 0x2000 && c <= 0x200A); }

// Encodes the half-open range from..to. It makes no checks of its own and relies on decode having
// let through only valid code points.
std::string encode(const std::vector<char32_t>& text, std::size_t from, std::size_t to) {
    std::string out;
    for (std::size_t i = from; i < to; ++i) {
        const char32_t c = text[i];
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            // The shift binds tighter than the or: 0xE9 gives 0xC0 | 3 = C3, then 0x80 | 0x29 =
            // A9.
            out += char(0xC0 | c >> 6);
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | c >> 12);
            out += char(0x80 | (c >> 6 & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | c >> 18);
            out += char(0x80 | (c >> 12 & 0x3F));
            out += char(0x80 | (c >> 6 & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

} // namespace

std::string acceptablePlayerName(const std::string& name, std::string& reason) {
    std::vector<char32_t> text;
    if (!decode(name, text)) {
        reason = "the name is not valid UTF-8";
        return "";
    }
    // Trimming only moves these two bounds, and the checks below use them, so spaces at the ends
    // do not count towards the limit.
    std::size_t from = 0, to = text.size();
    while (from < to && isSpace(text[from])) ++from;
    while (to > from && isSpace(text[to - 1])) --to;
    // True both for an empty name and for one made of nothing but spaces.
    if (from == to) {
        reason = "the name is empty";
        return "";
    }
    if (to - from > kMostCharacters) {
        reason = "the name is longer than 24 characters";
        return "";
    }
    for (std::size_t i = from; i < to; ++i)
        if (unseenOrControl(text[i])) {
            reason = "the name holds a control or invisible character";
            return "";
        }
    // Spaces inside the name are kept as they were, and reason is left untouched on success.
    return encode(text, from, to);
}
