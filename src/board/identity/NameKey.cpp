#include "board/identity/NameKey.h"

#include "naming/PlayerNameRule.h"

#include <unicode/normalizer2.h>
#include <unicode/unistr.h>
#include <unicode/uspoof.h>

#include <stdexcept>

namespace {

void check(UErrorCode status, const char* what) {
    if (U_FAILURE(status))
        throw std::runtime_error(std::string("ICU: ") + what + ": " + u_errorName(status));
}

// One checker for the process: ICU allows its const calls from several threads at once.
const USpoofChecker& checker() {
    static const USpoofChecker* made = [] {
        UErrorCode status = U_ZERO_ERROR;
        USpoofChecker* c = uspoof_open(&status);
        check(status, "cannot open the confusables' data");
        uspoof_setChecks(c, USPOOF_CONFUSABLE, &status);
        check(status, "cannot set the confusables' check");
        return c;
    }();
    return *made;
}

// Case folding before the skeleton makes "Ian" and "ian" one (the skeleton alone maps "I" to "l"
// but leaves "i"); after it, the skeleton's capital prototypes ("O" for "0") fold too. A round can
// leave something the next one maps again, so rounds run until the key stands still.
icu::UnicodeString keyOf(icu::UnicodeString text) {
    constexpr int kMostRounds = 4; // every single code point settles within two
    text.foldCase();
    for (int round = 0; round < kMostRounds; ++round) {
        UErrorCode status = U_ZERO_ERROR;
        icu::UnicodeString skeleton;
        uspoof_getSkeletonUnicodeString(&checker(), 0, text, skeleton, &status);
        check(status, "cannot make a skeleton");
        skeleton.foldCase();
        if (skeleton == text)
            break;
        text = skeleton;
    }
    return text;
}

} // namespace

NameKey::Forms NameKey::of(const std::string& name) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    check(status, "cannot open the NFC data");
    const icu::UnicodeString composed = nfc->normalize(icu::UnicodeString::fromUTF8(name), status);
    check(status, "cannot normalise a name");
    Forms forms;
    composed.toUTF8String(forms.shown);
    // NFC can lengthen a name (a few letters are never composed), and a stored name must pass the
    // rule again when the page asks for its player.
    std::string again, reason;
    if (!PlayerNameRule::accept(forms.shown, again, reason) || again != forms.shown)
        forms.shown = name;
    keyOf(composed).toUTF8String(forms.key);
    return forms;
}
