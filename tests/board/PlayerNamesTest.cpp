// Player names as the game takes them (kavoryn.conf, --name) and as the board takes them (the
// upload's header): one table of names, so the two can never drift apart again; and which names
// the board counts as one.
#include "BoardFixture.h"

#include "board/http/UploadRoute.h"
#include "board/identity/NameKey.h"
#include "board/store/SqliteStore.h"
#include "naming/PlayerNameRule.h"
#include "settings/Settings.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <gtest/gtest.h>

namespace {

// Repeats whole pieces, so a character of several bytes can be counted in code points: the
// two-byte e-acute 24 times is 48 bytes but 24 code points, right at the limit. A count of zero or
// less gives an empty string.
std::string repeated(const std::string& piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i)
        out += piece;
    return out;
}

// One row, tried on the game's rule, the settings parser and the upload route alike. `what` only
// labels a failure, since many of these names print badly or not at all.
struct NameCase {
    const char* what;
    std::string given;
    bool accepted;     // by both, or by neither
    std::string shown; // the board's stored form; empty: the name as given, trimmed
};

// Some literals are split, as in "A\x01" "B", because a hex escape swallows every hex digit after
// it: "\x01B" would be one escape and the B would be lost. Keep the split when adding a row whose
// next letter is A to F or a digit.
const std::vector<NameCase>& nameCases() {
    // Length is counted in code points, not bytes, so 24 three-byte characters (72 bytes) pass and
    // 25 plain letters do not. The row kept as given uses U+0958, which NFC always splits into two
    // code points: 24 would become 48, past the limit.
    static const std::vector<NameCase> cases = {
        {"plain", "Ann", true, "Ann"},
        {"trimmed both ends", " \t Ann Lee \n", true, "Ann Lee"},
        {"no-break spaces trimmed at the ends", "\xC2\xA0 Ann Lee  ", true, "Ann Lee"},
        {"markup is just characters", "<svg onload=alert(1)>", true, "<svg onload=alert(1)>"},
        {"a '#' is part of the name", "#1 pilot", true, "#1 pilot"},
        {"Cyrillic", "\xD0\x90\xD0\xBD\xD1\x8F", true, "\xD0\x90\xD0\xBD\xD1\x8F"},
        {"Japanese", "\xE3\x82\xA2\xE3\x83\xB3", true, "\xE3\x82\xA2\xE3\x83\xB3"},
        {"an emoji", "\xF0\x9F\x9A\x80", true, "\xF0\x9F\x9A\x80"},
        {"24 code points of two bytes", repeated("\xC3\xA9", 24), true, ""},
        {"24 code points of three bytes", repeated("\xE9\x88\xB4", 24), true, ""},
        {"25 code points", std::string(25, 'x'), false, ""},
        {"25 code points of three bytes", repeated("\xE9\x88\xB4", 25), false, ""},
        {"decomposed, stored composed", "Zoe\xCC\x88", true, "Zo\xC3\xAB"},
        {"24 code points that NFC would make 48: kept as given", repeated("\xE0\xA5\x98", 24), true, ""},
        {"empty", "", false, ""},
        {"only spaces", "    ", false, ""},
        {"a control character",
         "A\x01"
         "B",
         false, ""},
        {"a tab inside", "A\tB", false, ""},
        {"a line break would split a header", "Ann\r\nKavoryn-Key: x", false, ""},
        {"DEL",
         "A\x7F"
         "B",
         false, ""},
        {"a C1 control",
         "A\xC2\x85"
         "B",
         false, ""},
        {"a no-break space inside", "Ann\xC2\xA0Lee", false, ""},
        {"an en quad inside", "Ann\xE2\x80\x80Lee", false, ""},
        {"an ideographic space inside", "Ann\xE3\x80\x80Lee", false, ""},
        {"a soft hyphen",
         "A\xC2\xAD"
         "B",
         false, ""},
        {"a zero-width joiner",
         "A\xE2\x80\x8D"
         "B",
         false, ""},
        {"a right-to-left override",
         "A\xE2\x80\xAE"
         "B",
         false, ""},
        {"a line separator",
         "A\xE2\x80\xA8"
         "B",
         false, ""},
        {"a byte order mark first",
         "\xEF\xBB\xBF"
         "Ann",
         false, ""},
        {"a byte order mark inside",
         "A\xEF\xBB\xBF"
         "B",
         false, ""},
        {"a tag character", "A\xF3\xA0\x80\x81", false, ""},
        {"a Hangul filler", "\xE3\x85\xA4", false, ""},
        {"the braille blank",
         "A\xE2\xA0\x80"
         "B",
         false, ""},
        {"a private-use letter",
         "A\xEE\x80\x80"
         "B",
         false, ""},
        {"a supplementary private-use letter", "A\xF3\xB0\x80\x80", false, ""},
        {"an overlong slash", "A\xC0\xAF", false, ""},
        {"an encoded surrogate", "A\xED\xA0\x80", false, ""},
        {"a cut sequence", "Ann\xE9", false, ""},
        {"past U+10FFFF", "A\xF4\x90\x80\x80", false, ""},
    };
    return cases;
}

// The board's side, through the upload route's own reading of a request.
class PlayerNames : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "kavoryn-names-XXXXXX").string();
        // mkdtemp writes the real name over the X's, so it needs the string's own writable buffer
        // and not a constant. The path copies the result before `pattern` goes away.
        folder = mkdtemp(pattern.data());
        std::string error;
        store = SqliteStore::open((folder / "board.sqlite").string(), error);
        // A fatal failure in SetUp keeps the test body from running, so no test meets a null store
        // or route.
        ASSERT_TRUE(store) << error;
        route = std::make_unique<UploadRoute>(config, *store, nullptr);
    }
    // The order is the reverse of SetUp: the route goes before the store it was built on, and the
    // store is closed before its database file is deleted.
    void TearDown() override {
        route.reset();
        store.reset();
        std::filesystem::remove_all(folder);
    }
    // True when the board takes the name; upload then holds its forms.
    bool boardTakes(const std::string& name, UploadRoute::Upload& upload) {
        HttpRequest req;
        // The headers go straight into the request with no socket or HTTP parser between, so names
        // with line breaks or broken UTF-8 reach the route's own check unchanged. Key and replay
        // are the same on each call, so the name alone decides the outcome.
        req.headers.emplace("Kavoryn-Name", name);
        req.headers.emplace("Kavoryn-Key", boardtest::key('k'));
        req.body = boardtest::golden("evolved");
        HttpResponse res;
        const bool taken = route->read(req, res, upload);
        // A refusal has to be a 400. Without this check, a read that failed for some other reason
        // would pass as agreement with the game.
        if (!taken)
            EXPECT_EQ(res.status, 400) << res.body;
        return taken;
    }
    // A refused name fails the test but does not stop it; the key returned is then whatever the
    // read left in `upload`.
    std::string keyOf(const std::string& name) {
        UploadRoute::Upload upload;
        EXPECT_TRUE(boardTakes(name, upload)) << name;
        return upload.nameKey;
    }

    // Left at its defaults, and declared before the store and the route so that it outlives both.
    BoardConfig config;
    std::filesystem::path folder;
    std::unique_ptr<SqliteStore> store;
    std::unique_ptr<UploadRoute> route;
};

} // namespace

TEST_F(PlayerNames, TheGameAndTheBoardTakeTheSameNames) {
    for (const NameCase& c : nameCases()) {
        SCOPED_TRACE(c.what);
        const bool accepted = c.accepted;
        // Fresh for each row. The game's form is used twice below: as what the settings must hold,
        // and as what the board must store when the row gives no form of its own.
        std::string gameName, reason;
        EXPECT_EQ(PlayerNameRule::accept(c.given, gameName, reason), accepted) << reason;
        // kavoryn.conf holds one line per value: names with line breaks reach the game by --name only.
        if (c.given.find_first_of("\r\n") == std::string::npos) {
            // A refused name must leave the setting empty and give exactly one warning, so the
            // player learns of it; this holds for an empty value too. An accepted name gives no
            // warning.
            Settings settings;
            settings.parse("name = " + c.given + "\n");
            EXPECT_EQ(settings.name, accepted ? gameName : "");
            EXPECT_EQ(settings.warnings.size(), accepted ? 0u : 1u);
        }
        UploadRoute::Upload upload;
        // Fatal, because the checks below read `upload`, which holds the name's forms only when
        // the board took it.
        ASSERT_EQ(boardTakes(c.given, upload), accepted) << "the game and the board disagree";
        if (!accepted)
            continue;
        // For "Zoe" with a combining diaeresis, four code points, the row demands the composed
        // three. For 24 e-acutes the row gives no form, so the board must store exactly what the
        // game made of the name.
        EXPECT_EQ(upload.name, c.shown.empty() ? gameName : c.shown);
        std::string again;
        // The game's rule must leave a stored name untouched, so trimming and composing a second
        // time may change nothing.
        EXPECT_TRUE(PlayerNameRule::accept(upload.name, again, reason) && again == upload.name)
            << "a stored name must find its player again: " << reason;
    }
}

TEST_F(PlayerNames, CasesLookalikesAndEncodingsAreOneName) {
    // Each row is one group: spellings inside it must share a key, and keys of different rows must
    // differ. Case folding has to be the full kind, as sharp s becomes "ss" to meet "STRASSE".
    // Accents still count, so "Zoe" has its own row apart from the one with the diaeresis.
    const std::vector<std::vector<std::string>> classes = {
        {"Genuine", "genuine", "GENUINE", "G\xD0\xB5nuine" /* Cyrillic e */, " Genuine "},
        {"Zo\xC3\xAB", "Zoe\xCC\x88", "ZO\xC3\x8B"},
        {"Ian", "ian", "IAN"},
        {"paypal", "\xD1\x80\xD0\xB0\xD1\x83\xD1\x80\xD0\xB0l" /* Cyrillic but the l */},
        {"Stra\xC3\x9F"
         "e",
         "STRASSE"},
        {"Zoe"},
        {"Ann"},
        {"Anna"},
    };
    // Remembers which row first gave a key, so that a clash can be reported with both names.
    std::map<std::string, std::size_t> classOfKey;
    for (std::size_t i = 0; i < classes.size(); ++i) {
        const std::string key = keyOf(classes[i][0]);
        for (const std::string& name : classes[i]) {
            SCOPED_TRACE(name);
            EXPECT_EQ(keyOf(name), key) << "expected one name with " << classes[i][0];
        }
        // emplace leaves an existing entry alone and returns it. If "Anna" (row 7) had the key of
        // "Ann" (row 6), `fresh` would be false and `held` would point at row 6.
        const auto [held, fresh] = classOfKey.emplace(key, i);
        EXPECT_TRUE(fresh) << classes[i][0] << " is one with " << classes[held->second][0]
                           << ", expected apart";
    }
}

// The rule's table is code points, so the browser build needs no Unicode library; ICU holds it
// to Unicode's categories here, and to NFC: composing a name never brings in a refused character.
TEST(PlayerNameRule, RefusesWhatUnicodeCallsInvisibleAndNfcNeverBringsItIn) {
    // ICU calls do nothing once the status holds an error, so it must start at zero. The
    // normalizer is a shared instance that ICU owns; it must not be deleted.
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    ASSERT_TRUE(U_SUCCESS(status));
    int refusedCount = 0;
    for (UChar32 c = 0; c <= 0x10FFFF; ++c) {
        // The check runs one way: what falls in these categories must be refused, but the rule may
        // refuse more. The Hangul filler and the braille blank are a letter and a symbol to
        // Unicode, yet both are refused. U+0020 is excepted because names may hold it inside.
        const auto type = static_cast<UCharCategory>(u_charType(c));
        const bool invisible = type == U_CONTROL_CHAR || type == U_FORMAT_CHAR || type == U_LINE_SEPARATOR ||
                               type == U_PARAGRAPH_SEPARATOR || type == U_PRIVATE_USE_CHAR ||
                               type == U_SURROGATE || (type == U_SPACE_SEPARATOR && c != 0x20);
        if (invisible)
            EXPECT_TRUE(PlayerNameRule::refused(char32_t(c))) << "U+" << std::hex << c << " is invisible";
        if (PlayerNameRule::refused(char32_t(c))) {
            // A refused character cannot be in an accepted name, so what NFC makes of it does not
            // matter.
            ++refusedCount;
            continue;
        }
        // U+0958, for one, is accepted and turns into U+0915 and U+093C, so both of these must be
        // accepted too. moveIndex32 steps by code point; stepping by unit would read half of a
        // surrogate pair, which is a refused value.
        const icu::UnicodeString composed = nfc->normalize(icu::UnicodeString(c), status);
        for (int i = 0; i < composed.length(); i = composed.moveIndex32(i, 1))
            EXPECT_FALSE(PlayerNameRule::refused(char32_t(composed.char32At(i))))
                << "NFC of U+" << std::hex << c << " holds a refused character";
    }
    // One plane has 65,536 code points, so a count above that cannot come from the basic plane
    // alone.
    EXPECT_GT(refusedCount, 0x10000) << "the walk must reach the planes the table refuses";
}
