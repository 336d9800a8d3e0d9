// The player's key: made once from the system's random source, private to the player, reused,
// and never taken from a file that does not hold one.
#include "submit/PlayerKey.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Each test gets an empty slate: the folder is removed before and after, and not created here, so
// loadOrCreate must build the missing parent folders itself.
class PlayerKeyTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id keeps test programs running side by side out of each other's folders.
        folder = fs::temp_directory_path() / ("kavoryn-key-" + std::to_string(::getpid()));
        fs::remove_all(folder);
    }
    void TearDown() override { fs::remove_all(folder); }
    fs::path folder;
};

// Keeps only the permission bits. A failed stat gives 0xFFFF, which no masked mode can equal, so a
// missing file fails the comparison.
unsigned modeOf(const fs::path& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 0777 : 0xFFFF;
}

} // namespace

TEST_F(PlayerKeyTest, MadeOncePrivateAndReused) {
    const fs::path file = folder / "data" / "kavoryn" / "board.key";
    std::string key, reason;
    ASSERT_TRUE(PlayerKey::loadOrCreate(file, key, reason)) << reason;
    EXPECT_EQ(key.size(), 64u);
    EXPECT_EQ(key.find_first_not_of("0123456789abcdef"), std::string::npos) << "hex digits only";
    EXPECT_EQ(modeOf(file), 0600u);
    EXPECT_EQ(modeOf(file.parent_path()), 0700u);
    std::string again;
    ASSERT_TRUE(PlayerKey::loadOrCreate(file, again, reason)) << reason;
    EXPECT_EQ(again, key) << "the same key every time";
    std::vector<fs::path> left;
    for (const auto& entry : fs::directory_iterator(file.parent_path()))
        left.push_back(entry.path());
    EXPECT_EQ(left, std::vector<fs::path>{file}) << "no staged file left behind";

    // Another player (another folder) gets another key: not derived from anything shared.
    std::string other;
    ASSERT_TRUE(PlayerKey::loadOrCreate(folder / "other" / "board.key", other, reason)) << reason;
    EXPECT_NE(other, key);
}

TEST_F(PlayerKeyTest, RunsStartingTogetherEndWithOneKey) {
    const fs::path file = folder / "board.key";
    // Sized before the threads start: each holds a reference to its own element, and growing the
    // vector later would leave those dangling.
    std::vector<std::string> keys(8);
    std::vector<std::thread> runs;
    for (auto& key : keys)
        runs.emplace_back([&file, &key] {
            std::string reason;
            EXPECT_TRUE(PlayerKey::loadOrCreate(file, key, reason)) << reason;
        });
    for (auto& run : runs)
        run.join();
    // The set drops duplicates, so size 1 means all eight strings are equal. Eight empty strings
    // would pass too, which is why each thread also checks its return value.
    EXPECT_EQ(std::set<std::string>(keys.begin(), keys.end()).size(), 1u);
}

TEST_F(PlayerKeyTest, AFileThatIsNoPrivateKeyIsRefusedNotReplaced) {
    struct Case {
        const char* name;
        std::string contents;
        unsigned mode;
        const char* says;
    };
    const std::string good(64, 'a');
    // The first case has valid contents and only the mode wrong; the others are private at 0600
    // and only the contents are wrong, so each refusal has a single cause.
    const Case cases[] = {
        {"readable by others", good + "\n", 0644, "chmod 600"},
        {"too short", std::string(63, 'a'), 0600, "does not hold a key"},
        {"upper-case digits", std::string(64, 'A'), 0600, "does not hold a key"},
        {"a second line", good + "\n" + good + "\n", 0600, "does not hold a key"},
        {"empty", "", 0600, "does not hold a key"},
    };
    fs::create_directories(folder);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = folder / "board.key";
        {
            // The inner block closes the stream, so the contents are on disk before loadOrCreate
            // reads them.
            std::ofstream out(file, std::ios::binary | std::ios::trunc);
            out << c.contents;
        }
        // Set explicitly because a new file's mode depends on the umask, and an existing one keeps
        // the mode of the case before: 0644 would otherwise carry over from the first.
        fs::permissions(file, fs::perms(c.mode));
        std::string key, reason;
        EXPECT_FALSE(PlayerKey::loadOrCreate(file, key, reason));
        EXPECT_NE(reason.find(c.says), std::string::npos) << reason;
        EXPECT_TRUE(key.empty());
        // An empty string is found at position 0 of any reason, so the empty case would fail here
        // without having leaked anything.
        if (!c.contents.empty()) {
            EXPECT_EQ(reason.find(c.contents.substr(0, 20)), std::string::npos) << "never quoted";
        }
        std::ifstream in(file, std::ios::binary);
        const std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(kept, c.contents) << "the player's file is left as it was";
    }
    std::string key, reason;
    // An empty path must also fail with a reason, not fall back to some default place.
    EXPECT_FALSE(PlayerKey::loadOrCreate(fs::path(), key, reason));
    EXPECT_FALSE(reason.empty());
}
