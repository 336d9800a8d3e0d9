#include "naming/PlayerNameRule.h"

#include <vector>

namespace {

struct Range {
    char32_t first, last;
};

// Cc, Cf, Zl, Zp and Zs but the plain space, as Unicode 15 assigns them; then the letters and
// symbols that draw nothing (Hangul fillers, the braille blank, the combining grapheme joiner),
// private use, and the surrogates and noncharacters a valid name never needs. The board's tests
// hold this table to ICU's categories, so a newer Unicode cannot slip a new one past it.
constexpr Range kRefused[] = {
    {0x0000, 0x001F},   {0x007F, 0x009F},   {0x00A0, 0x00A0},   {0x00AD, 0x00AD},   {0x034F, 0x034F},
    {0x061C, 0x061C},   {0x0600, 0x0605},   {0x06DD, 0x06DD},   {0x070F, 0x070F},   {0x0890, 0x0891},
    {0x08E2, 0x08E2},   {0x115F, 0x1160},   {0x1680, 0x1680},   {0x17B4, 0x17B5},   {0x180B, 0x180F},
    {0x2000, 0x200F},   {0x2028, 0x202F},   {0x205F, 0x206F},   {0x2800, 0x2800},   {0x3000, 0x3000},
    {0x3164, 0x3164},   {0xD800, 0xDFFF},   {0xE000, 0xF8FF},   {0xFDD0, 0xFDEF},   {0xFE00, 0xFE0F},
    {0xFEFF, 0xFEFF},   {0xFFA0, 0xFFA0},   {0xFFF0, 0xFFFB},   {0x110BD, 0x110BD}, {0x110CD, 0x110CD},
    {0x13430, 0x1343F}, {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A}, {0xE0000, 0xE0FFF}, {0xF0000, 0x10FFFF},
};

// Strict UTF-8: no overlong forms, no surrogates, nothing past U+10FFFF; false on any flaw.
bool decode(const std::string& text, std::vector<char32_t>& out) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    while (p < end) {
        const unsigned char lead = *p++;
        if (lead < 0x80) {
            out.push_back(lead);
            continue;
        }
        int more = 0;
        char32_t c = 0, least = 0;
        if ((lead & 0xE0) == 0xC0) {
            more = 1, c = lead & 0x1F, least = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            more = 2, c = lead & 0x0F, least = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            more = 3, c = lead & 0x07, least = 0x10000;
        } else {
            return false;
        }
        if (end - p < more)
            return false;
        for (int i = 0; i < more; ++i) {
            if ((p[i] & 0xC0) != 0x80)
                return false;
            c = (c << 6) | (p[i] & 0x3F);
        }
        p += more;
        if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            return false;
        out.push_back(c);
    }
    return true;
}

// Unicode White_Space: what trimming takes from either end (a settings line's tab, a header's CR).
bool white(char32_t c) {
    return c == 0x20 || (c >= 0x09 && c <= 0x0D) || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}

void append(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

} // namespace

bool PlayerNameRule::refused(char32_t c) {
    if ((c & 0xFFFE) == 0xFFFE)
        return true; // U+xxFFFE and U+xxFFFF in every plane
    for (const Range& r : kRefused)
        if (c >= r.first && c <= r.last)
            return true;
    return false;
}

bool PlayerNameRule::accept(const std::string& given, std::string& trimmed, std::string& reason) {
    std::vector<char32_t> points;
    if (!decode(given, points)) {
        reason = "the name is not valid UTF-8";
        return false;
    }
    std::size_t first = 0, last = points.size();
    while (first < last && white(points[first]))
        ++first;
    while (last > first && white(points[last - 1]))
        --last;
    if (first == last) {
        reason = "the name is empty";
        return false;
    }
    if (last - first > static_cast<std::size_t>(kMostCodePoints)) {
        reason = "the name is longer than 24 characters";
        return false;
    }
    std::string out;
    for (std::size_t i = first; i < last; ++i) {
        if (refused(points[i])) {
            reason = "the name holds a control or invisible character";
            return false;
        }
        append(out, points[i]);
    }
    trimmed = std::move(out);
    return true;
}
