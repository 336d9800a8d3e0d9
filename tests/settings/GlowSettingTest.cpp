// The glow line of the settings file: what it reads from files as players write them, and that
// saving a new glow changes that line alone.
#include "settings/Settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Gives each test a settings path inside a temporary folder that is wiped before and after it, so
// no test sees another's file. Tests put text there with writeFile, let Settings load or save it,
// and compare the result through readFile.
class GlowSettingFile : public testing::Test {
  protected:
    void SetUp() override {
        // The process id keeps test processes that run at the same time out of each other's
        // folder.
        folder = fs::temp_directory_path() / ("kavoryn-settings-" + std::to_string(::getpid()));
        fs::remove_all(folder);
        // Just the path is set. The kavoryn folder stays missing until writeFile or a save makes
        // it, which the first save below depends on.
        path = (folder / "kavoryn" / "kavoryn.conf").string();
    }
    void TearDown() override { fs::remove_all(folder); }
    void writeFile(const std::string& text) {
        fs::create_directories(fs::path(path).parent_path());
        // The unnamed stream closes at the end of the statement, so the text is on disk before a
        // load opens the file.
        std::ofstream(path) << text;
    }
    std::string readFile() {
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    fs::path folder;
    std::string path;
};

TEST_F(GlowSettingFile, ReadsOnlyAClearOn) {
    // on and warns vary independently: the shimmer line warns while glow still comes out true.
    const struct {
        const char* name;
        const char* text;
        bool on;
        bool warns;
    } cases[] = {
        {"on", "glow = on\n", true, false},
        {"off", "glow = off\n", false, false},
        {"no spaces, a CRLF ending", "glow=on\r\n", true, false},
        {"among the board's keys and comments",
         "# mine\nboard = http://127.0.0.1:8080\nname = Ann\nglow = on\n", true, false},
        {"the last line wins", "glow = on\nglow = off\n", false, false},
        {"commented out", "# glow = on\n", false, false},
        {"an unknown value", "glow = yes\n", false, true},
        {"an unknown key", "glow = on\nshimmer = on\n", true, true},
        {"empty", "", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(c.text);
        Settings settings;
        std::string reason;
        ASSERT_TRUE(settings.load(path, reason)) << reason;
        EXPECT_EQ(settings.glow, c.on);
        // front() is reached only when an unexpected warning failed the check, so the list is not
        // empty then.
        EXPECT_EQ(!settings.warnings.empty(), c.warns) << (c.warns ? "" : settings.warnings.front());
    }
    fs::remove_all(folder);
    Settings missing;
    std::string reason;
    EXPECT_TRUE(missing.load(path, reason)) << "no file is no settings";
    EXPECT_FALSE(missing.glow) << "no file: off";
}

TEST_F(GlowSettingFile, SavingAGlowChangesThatLineAndKeepsTheRest) {
    // Loads before saving because the save has to carry the lines already in the file; a fresh
    // Settings per call means that nothing but the file links one save to the next.
    const auto saveGlow = [this](bool on) {
        Settings settings;
        std::string reason;
        EXPECT_TRUE(settings.load(path, reason)) << reason;
        settings.glow = on;
        EXPECT_TRUE(settings.save(path, reason)) << reason;
    };
    saveGlow(true);
    EXPECT_EQ(readFile(), "glow = on\n") << "the folder and file are made";
    // The glow line is written without spaces on purpose: the save replaces the whole line, giving
    // "glow = on", not just the value after the '='.
    writeFile("# my settings\nboard = http://127.0.0.1:8080\nglow=off\nname = Ann\n");
    saveGlow(true);
    EXPECT_EQ(readFile(), "# my settings\nboard = http://127.0.0.1:8080\nglow = on\nname = Ann\n")
        << "the glow line rewritten in its place, the others as they were";
    saveGlow(false);
    Settings again;
    std::string reason;
    ASSERT_TRUE(again.load(path, reason)) << reason;
    EXPECT_FALSE(again.glow);
    EXPECT_EQ(again.name, "Ann");
}

} // namespace
