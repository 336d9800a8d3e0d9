// The settings file: what each line sets, what is ignored with a warning, and saving that keeps
// the player's own lines.
#include "settings/Settings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

// Runs parse on text alone, with no file involved, and gives each case a fresh Settings so that
// values and warnings cannot carry over. A rejected line leaves its field as it was: empty or
// false if nothing set it before, or the earlier good value, as with Ann.
TEST(Settings, EachLineSetsItsKeyOrIsIgnoredWithAWarning) {
    struct Case {
        const char* name;
        const char* text;
        const char* board;
        const char* player;
        bool submitBests;
        bool glow;
        // An empty list means that the case must produce no warning, since the counts are compared
        // too.
        std::vector<const char*> warnings; // a part of each warning, in order
    };
    // Several inputs sit right at a limit. The long name has 25 letters, one past the 24 allowed.
    // The bytes C3 28 open a two-byte UTF-8 sequence and then break it, while E2 80 8B is valid
    // UTF-8 for a zero-width space, so it fails as invisible instead. The two colour lines give
    // one warning, which carries the number of the first.
    const Case cases[] = {
        {"nothing at all", "", "", "", false, false, {}},
        {"every key",
         "board = https://board.example:8443/\nname = Ann\nsubmit_bests = yes\nglow = on\n",
         "https://board.example:8443/",
         "Ann",
         true,
         true,
         {}},
        {"comments, blank lines and spaces anywhere",
         "# my settings\n\n   # indented comment\n\t board\t=   http://127.0.0.1:8080  \n  name=  Jo Ann  "
         "\r\n",
         "http://127.0.0.1:8080",
         "Jo Ann",
         false,
         false,
         {}},
        {"a '#' later in a line is part of the value", "name = #1 pilot\n", "", "#1 pilot", false, false, {}},
        {"a byte order mark and no last line end", "\xEF\xBB\xBFsubmit_bests = yes", "", "", true, false, {}},
        {"the later of two lines wins", "name = A\nname = B\n", "", "B", false, false, {}},
        {"names in any script", "name = Zoë 鈴木 ✈\n", "", "Zoë 鈴木 ✈", false, false, {}},
        {"an unknown key warns once",
         "colour = red\ncolour = blue\nname = A\n",
         "",
         "A",
         false,
         false,
         {"line 1: unknown key 'colour'"}},
        {"a line without '='", "board http://x\n", "", "", false, false, {"line 1: no '='"}},
        {"keys are case-sensitive", "Name = A\n", "", "", false, false, {"unknown key 'Name'"}},
        {"yes and no only",
         "submit_bests = true\n",
         "",
         "",
         false,
         false,
         {"submit_bests must be yes or no"}},
        {"on and off only", "glow = 1\n", "", "", false, false, {"glow must be on or off"}},
        {"a board that is not a web address",
         "board = ftp://x\nboard = file:///etc/passwd\nboard = http://\n",
         "",
         "",
         false,
         false,
         {"line 1: board must be", "line 2: board must be", "line 3: board must be"}},
        {"a board with a space in it", "board = http://a b/\n", "", "", false, false, {"board must be"}},
        {"a bad value keeps the good one before it",
         "name = Ann\nname = \xE2\x80\x8B\n",
         "",
         "Ann",
         false,
         false,
         {"line 2: the name holds a control or invisible character"}},
        {"an empty name", "name =   \n", "", "", false, false, {"the name is empty"}},
        {"a name too long", "name = abcdefghijklmnopqrstuvwxy\n", "", "", false, false, {"longer than 24"}},
        {"a name that is not UTF-8", "name = \xC3\x28\n", "", "", false, false, {"not valid UTF-8"}},
        {"an unknown key with a control byte is not echoed",
         "\x1B[2J = 1\n",
         "",
         "",
         false,
         false,
         {"unknown key  ignored"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Settings settings;
        settings.parse(c.text);
        EXPECT_EQ(settings.board, c.board);
        EXPECT_EQ(settings.name, c.player);
        EXPECT_EQ(settings.submitBests, c.submitBests);
        EXPECT_EQ(settings.glow, c.glow);
        // Must be an ASSERT: the loop below indexes settings.warnings by the expected count and
        // would run past its end if there were fewer.
        ASSERT_EQ(settings.warnings.size(), c.warnings.size());
        for (std::size_t i = 0; i < c.warnings.size(); ++i) {
            EXPECT_NE(settings.warnings[i].find(c.warnings[i]), std::string::npos) << settings.warnings[i];
            // Each warning has to fit on one line, whatever the settings text held.
            EXPECT_EQ(settings.warnings[i].find('\n'), std::string::npos);
        }
    }
}

// Compares the whole of text() after a change made in memory, so a lost comment, a moved line or
// altered spacing fails as surely as a wrong value.
TEST(Settings, SavingChangesOnlyTheValuesThatChanged) {
    struct Case {
        const char* name;
        const char* text;
        // Applied after the parse, so the saved text has to come from the difference between what
        // was read and what is set now.
        std::function<void(Settings&)> change;
        const char* saved;
    };
    // In the first case the odd spaces around Ann and the invalid "glow = maybe" both survive,
    // because neither value was changed. With two name lines, setting C rewrites the second and
    // leaves A alone; rewriting the first would have no effect, as the later line wins on the next
    // load.
    const Case cases[] = {
        {"nothing changed: byte for byte, comments and unknown keys kept",
         "# mine\ncolour = red\n  name =  Ann \nglow = maybe\n", [](Settings&) {},
         "# mine\ncolour = red\n  name =  Ann \nglow = maybe\n"},
        {"a changed value rewrites its own line in place", "# mine\nglow = off\nname = Ann\n",
         [](Settings& s) { s.glow = true; }, "# mine\nglow = on\nname = Ann\n"},
        {"the line in force is the last one", "name = A\nname = B\n", [](Settings& s) { s.name = "C"; },
         "name = A\nname = C\n"},
        {"a value never written goes at the end", "# mine\n", [](Settings& s) { s.submitBests = true; },
         "# mine\nsubmit_bests = yes\n"},
        {"a default is not added", "", [](Settings& s) { s.glow = false; }, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Settings settings;
        settings.parse(c.text);
        c.change(settings);
        EXPECT_EQ(settings.text(), c.saved);
    }
}

// Follows one path through its states in order: missing, saved, read back, then replaced by a
// folder. Each step relies on what the one before left on disk.
TEST(Settings, LoadAndSaveTheFileInItsFolder) {
    const fs::path folder = fs::temp_directory_path() / ("kavoryn-settings-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    // None of the folders above the file exists yet, so the save has to make the whole chain.
    const fs::path file = folder / "config" / "kavoryn" / "kavoryn.conf";
    Settings settings;
    std::string reason;
    ASSERT_TRUE(settings.load(file, reason)) << "a missing file is no settings: " << reason;
    EXPECT_TRUE(settings.board.empty());
    settings.board = "http://127.0.0.1:9";
    settings.name = "Ann";
    ASSERT_TRUE(settings.save(file, reason)) << reason;
    struct stat info {};
    ASSERT_EQ(::stat(file.parent_path().c_str(), &info), 0);
    // The mask drops the file type bits that st_mode also holds, leaving the permissions to
    // compare with 0700.
    EXPECT_EQ(info.st_mode & 0777, 0700u) << "the folder made for the player is theirs alone";
    for (const auto& entry : fs::directory_iterator(file.parent_path()))
        EXPECT_EQ(entry.path(), file) << "nothing staged left beside the settings";
    // A new object, so the values checked can only have come from the file.
    Settings again;
    ASSERT_TRUE(again.load(file, reason)) << reason;
    EXPECT_EQ(again.board, "http://127.0.0.1:9");
    EXPECT_EQ(again.name, "Ann");
    EXPECT_TRUE(again.warnings.empty());

    // The file has to go first, since create_directory cannot make a folder where a regular file
    // stands.
    fs::remove(file);
    fs::create_directory(file);
    EXPECT_FALSE(again.load(file, reason)) << "a folder in its place cannot be read";
    EXPECT_FALSE(reason.empty());
    fs::remove_all(folder);
}

// The environment belongs to the whole process, so the test puts XDG_CONFIG_HOME back at its end
// for the tests that run after it.
TEST(Settings, TheFileLivesInTheXdgConfigFolder) {
    const char* saved = std::getenv("XDG_CONFIG_HOME");
    // Copied before setenv, which may invalidate the text getenv returned. Afterwards the pointer
    // itself serves just to tell an unset variable from an empty one.
    const std::string keep = saved ? saved : "";
    setenv("XDG_CONFIG_HOME", "/somewhere/config", 1);
    EXPECT_EQ(Settings::defaultPath(), fs::path("/somewhere/config/kavoryn/kavoryn.conf"));
    setenv("XDG_CONFIG_HOME", "relative/config", 1); // invalid by the XDG rules: home's .config
    const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
    // Without HOME there is no expected path to build, so the fallback goes unchecked.
    if (!home.empty()) {
        EXPECT_EQ(Settings::defaultPath(), fs::path(home) / ".config" / "kavoryn" / "kavoryn.conf");
    }
    // A variable that was unset is removed again, not left as an empty string.
    if (saved)
        setenv("XDG_CONFIG_HOME", keep.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
}
