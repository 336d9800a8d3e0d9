// The glow line of the settings file: what it reads from files as players write them, and that
// writing it changes that line alone.
#include "settings/GlowSetting.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

class GlowSettingFile : public testing::Test {
protected:
    void SetUp() override {
        folder = fs::temp_directory_path() / ("kavoryn-settings-" + std::to_string(::getpid()));
        fs::remove_all(folder);
        path = (folder / "kavoryn" / "kavoryn.conf").string();
    }
    void TearDown() override { fs::remove_all(folder); }
    void writeFile(const std::string& text) {
        fs::create_directories(fs::path(path).parent_path());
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
    const struct {
        const char* name;
        const char* text;
        bool on;
        bool warns;
    } cases[] = {
        {"on", "glow = on\n", true, false},
        {"off", "glow = off\n", false, false},
        {"no spaces, a CRLF ending", "glow=on\r\n", true, false},
        {"among the board's keys and comments", "# mine\nboard = http://127.0.0.1:8080\nname = Ann\nglow = on\n", true,
         false},
        {"the last line wins", "glow = on\nglow = off\n", false, false},
        {"commented out", "# glow = on\n", false, false},
        {"an unknown value", "glow = yes\n", false, true},
        {"an unknown key", "glow = on\nshimmer = on\n", true, true},
        {"empty", "", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(c.text);
        testing::internal::CaptureStderr();
        EXPECT_EQ(GlowSetting(path).read(), c.on);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(!said.empty(), c.warns) << said;
    }
    fs::remove_all(folder);
    EXPECT_FALSE(GlowSetting(path).read()) << "no file: off";
    EXPECT_FALSE(GlowSetting("").read()) << "no home: off";
}

TEST_F(GlowSettingFile, WritingChangesTheGlowLineAndKeepsTheRest) {
    EXPECT_TRUE(GlowSetting(path).write(true)) << "the folder and file are made";
    EXPECT_EQ(readFile(), "glow = on\n");
    writeFile("# my settings\nboard = http://127.0.0.1:8080\nglow=off\nname = Ann\nglow = on\n");
    EXPECT_TRUE(GlowSetting(path).write(true));
    EXPECT_EQ(readFile(), "# my settings\nboard = http://127.0.0.1:8080\nglow = on\nname = Ann\n")
        << "the first glow line rewritten, a second one dropped, the others as they were";
    EXPECT_TRUE(GlowSetting(path).read());
    EXPECT_TRUE(GlowSetting(path).write(false));
    EXPECT_FALSE(GlowSetting(path).read());
    EXPECT_FALSE(fs::exists(path + ".new")) << "no scratch file left behind";
}

TEST_F(GlowSettingFile, TheFileLivesUnderTheConfigHome) {
    const char* config = getenv("XDG_CONFIG_HOME");
    const char* home = getenv("HOME");
    const std::string savedConfig = config ? config : "", savedHome = home ? home : "";
    const struct {
        const char* name;
        const char* config;
        const char* home;
        const char* path;
    } cases[] = {
        {"XDG_CONFIG_HOME", "/c", "/h", "/c/kavoryn/kavoryn.conf"},
        {"a relative XDG_CONFIG_HOME is ignored", "rel", "/h", "/h/.config/kavoryn/kavoryn.conf"},
        {"HOME alone", nullptr, "/h", "/h/.config/kavoryn/kavoryn.conf"},
        {"neither", nullptr, nullptr, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.config ? setenv("XDG_CONFIG_HOME", c.config, 1) : unsetenv("XDG_CONFIG_HOME");
        c.home ? setenv("HOME", c.home, 1) : unsetenv("HOME");
        EXPECT_EQ(GlowSetting::defaultPath(), c.path);
    }
    config ? setenv("XDG_CONFIG_HOME", savedConfig.c_str(), 1) : unsetenv("XDG_CONFIG_HOME");
    home ? setenv("HOME", savedHome.c_str(), 1) : unsetenv("HOME");
}

} // namespace
