// PlayerNameRule: the one rule for a player's name, used by the game before it sends anything and
// by the board before it keeps anything, so the game never offers a name the board refuses. Names
// are written in any script; the rule refuses only what cannot be seen or would break a line or a
// header. Plain code points, no Unicode library: the browser build compiles it too.
#pragma once

#include <string>

namespace PlayerNameRule {

constexpr int kMostCodePoints = 24; // counted on the name as given, once trimmed

// True when `given` is a name: valid UTF-8, 1 to 24 code points once Unicode white space is
// trimmed from both ends, none of them refused. `trimmed` is then the name to use; otherwise
// `reason` says why in one line.
bool accept(const std::string& given, std::string& trimmed, std::string& reason);

// True for a code point no name may hold: controls (Cc), formatting (Cf), line and paragraph
// separators (Zl, Zp), spaces other than U+0020, letters that draw nothing (Hangul fillers, the
// braille blank), private use, surrogates and noncharacters.
bool refused(char32_t c);

} // namespace PlayerNameRule
