// NameKey: when two names are one player. A name is shown as its NFC form and compared by a key:
// the name case-folded and mapped to Unicode's confusable skeleton (ICU's uspoof_getSkeleton), so
// "Genuine", "genuine", a Cyrillic "е" for the Latin "e" and the two encodings of "Zoë" are one
// name, held by the first key that used it. The board's alone: the game never compares names.
// Safe on any thread.
#pragma once

#include <string>

namespace NameKey {

struct Forms {
    std::string shown; // NFC; the name as given where NFC would take it past PlayerNameRule
    std::string key;   // UTF-8; not for showing, it mixes scripts freely
};

// `name` has passed PlayerNameRule::accept. Throws std::runtime_error only when ICU's data is
// missing, which the board answers as a failure of its own.
Forms of(const std::string& name);

} // namespace NameKey
