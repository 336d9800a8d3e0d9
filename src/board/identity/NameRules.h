// NameRules: which player names the board takes. Players write names their own way, in any
// script, so the rule refuses only what cannot be seen or would break a line: control and
// invisible formatting characters, decided by code point ranges. The page escapes every name.
#pragma once

#include <string>

namespace NameRules {

constexpr int kMaxCodePoints = 24;

// The name with surrounding white space removed, or false with a one-line reason.
bool accept(const std::string& raw, std::string& trimmed, std::string& reason);

// True for a code point no name may hold: controls (Cc), formatting (Cf), line and paragraph
// separators (Zl, Zp), spaces other than U+0020, blank letters and noncharacters.
bool invisible(char32_t c);

} // namespace NameRules
