/*
 * Exercises file saving on a real temporary folder: bytes go to a staged file beside the target,
 * which then takes the target's place. The tests compare exact bytes and folder listings after
 * successes and failures, so leftovers show as well as wrong content. Placing a file without
 * overwriting, and resolving data names against a process-wide root, are checked on their own.
 */
#include "platform/files/FileWrites.h"
#include "platform/files/DataRoot.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace {

namespace fs = std::filesystem;

class FileWritesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string templ = (fs::temp_directory_path() / "kavoryn-writes-XXXXXX").string();
        // mkdtemp creates the folder and writes its unique name over the X's in place, so it needs
        // a mutable string.
        root = mkdtemp(templ.data());
    }
    void TearDown() override {
        // Passing an error code keeps a failed cleanup from throwing out of the teardown.
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
    static std::string bytesOf(const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::vector<std::string> names() const {
        std::vector<std::string> found;
        for (const auto& entry : fs::directory_iterator(root))
            found.push_back(entry.path().filename().string());
        return found;
    }
    fs::path root;
};

// The fault this writer exists for: a save over a file already there (every game after the first)
// must replace it, byte for byte, with no line-end translation and no staged file left behind.
TEST_F(FileWritesTest, ASaveReplacesTheFileThereWithExactlyItsBytes) {
    const fs::path target = root / "lastGame.kvr";
    { std::ofstream(target, std::ios::binary) << "an older and longer file"; }
    // The length is given because the bytes include a zero: without it the string would stop after
    // 8 of its 14 bytes. The line ends and 0x1a would show any text-mode translation.
    const std::string bytes("KVRY\r\n\n\x1a\0\xff end", 14);
    std::string reason;
    ASSERT_TRUE(saveFileCrashSafe(target, bytes.data(), bytes.size(), StageOptions{}, reason)) << reason;
    EXPECT_EQ(bytesOf(target), bytes);
    // Saving zero bytes is a valid save: it leaves an empty file, not the old content and not a
    // missing file.
    ASSERT_TRUE(saveFileCrashSafe(target, "", 0, StageOptions{}, reason)) << reason;
    EXPECT_EQ(bytesOf(target), "");
    EXPECT_EQ(names(), std::vector<std::string>{"lastGame.kvr"}) << "only the file itself, nothing staged";
}

TEST_F(FileWritesTest, AFailedSaveLeavesTheTargetAsItWasAndSaysWhichFile) {
    struct Case {
        const char* name;
        fs::path target;
        std::string names; // the file the reason must name
    };
    // A folder under the target's name cannot be replaced by a file; a missing folder cannot hold
    // the staged file.
    fs::create_directories(root / "scores.txt" / "inside");
    // The character after each path matters. The dot in the second row fits the staged name, which
    // is the target's path followed by a dot, the process id and ".new".
    const Case cases[] = {
        {"a folder in the way", root / "scores.txt", (root / "scores.txt").string() + ":"},
        {"no such folder", root / "missing" / "kavoryn.conf",
         (root / "missing" / "kavoryn.conf").string() + "."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string reason;
        EXPECT_FALSE(saveFileCrashSafe(c.target, "new", 3, StageOptions{}, reason));
        EXPECT_EQ(reason.rfind("cannot write ", 0), 0u) << reason;
        EXPECT_NE(reason.find(c.names), std::string::npos) << reason;
    }
    // The folder in the way must survive with its contents, not be cleared to make room.
    EXPECT_TRUE(fs::is_directory(root / "scores.txt" / "inside"));
    EXPECT_EQ(names(), std::vector<std::string>{"scores.txt"}) << "no staged file left behind";
}

TEST_F(FileWritesTest, StagedNamesBelongToThisProcessAndAnExclusiveStageNeverOverwrites) {
    const fs::path target = root / "board.key";
    const fs::path staged = stagedPathFor(target);
    // The process id keeps two running processes from staging the same target under one name.
    EXPECT_EQ(staged.string(), target.string() + "." + std::to_string(currentProcessId()) + ".new");
    { std::ofstream(staged, std::ios::binary) << "someone else's"; }
    StageOptions exclusive;
    exclusive.exclusive = true;
    EXPECT_FALSE(writeStagedFile(staged, target, "mine", 4, exclusive));
    EXPECT_EQ(bytesOf(staged), "someone else's");
    // Without the exclusive flag the same call may overwrite a staged file that is already there.
    EXPECT_TRUE(writeStagedFile(staged, target, "mine", 4, StageOptions{}));
    EXPECT_EQ(bytesOf(staged), "mine");
}

// The second key made at once must not replace the first: placing never overwrites.
TEST_F(FileWritesTest, PlacingAFileNeverReplacesOne) {
    const fs::path first = root / "first", second = root / "second", key = root / "board.key";
    { std::ofstream(first, std::ios::binary) << "first"; }
    { std::ofstream(second, std::ios::binary) << "second"; }
    EXPECT_TRUE(placeFileIfAbsent(first, key));
    EXPECT_FALSE(placeFileIfAbsent(second, key));
    // errno is part of the result: EEXIST tells a caller that the key was already present, as
    // opposed to some other failure. It has to be read before another call can change it.
    EXPECT_EQ(errno, EEXIST);
    EXPECT_EQ(bytesOf(key), "first");
}

TEST(DataRoot, NamesRelativeDataUnderTheRootAndLeavesTheRestAlone) {
    struct Case {
        const char* name;
        fs::path root;
        std::string file, expected;
    };
    const Case cases[] = {
        {"no root: the working folder", "", "images/bullet.png", "images/bullet.png"},
        {"a root", "/opt/kavoryn/data", "images/bullet.png", "/opt/kavoryn/data/images/bullet.png"},
        {"an absolute name", "/opt/kavoryn/data", "/tmp/other.png", "/tmp/other.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setDataRoot(c.root);
        EXPECT_EQ(dataFile(c.file), c.expected);
    }
    // The root outlives the test, so it is cleared here; otherwise later tests in this process
    // would resolve relative names under the last case's folder.
    setDataRoot({});
}

} // namespace
