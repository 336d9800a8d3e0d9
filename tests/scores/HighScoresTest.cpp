// The score files: insertion order, the five lines shown, and that no save ever loses or mangles
// what the file held (interrupted saves, unwritable files, lines that are not plain scores).
#include "scores/HighScores.h"
#include "support/KitFixture.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeFile(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

class HighScores : public KitFixture {
protected:
    void SetUp() override {
        KitFixture::SetUp();
        folder = enterEmptyFolder();
    }
    std::vector<std::string> folderEntries() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
        return names;
    }
    fs::path folder;
};

const std::uint32_t kMax = std::numeric_limits<std::uint32_t>::max();

TEST_F(HighScores, SaveInsertsInOrderAndRewritesTheFile) {
    struct Case {
        const char* name;
        const char* before; // nullptr: no file
        std::uint32_t score;
        const char* after;
    };
    const Case cases[] = {
        {"no file", nullptr, 1200, "1200\n"},
        {"a tie goes after the older score", "500\n300\n", 300, "500\n300\n300\n"},
        {"a new best goes first", "500\n300\n", 900, "900\n500\n300\n"},
        {"zero goes last", "500\n300\n", 0, "500\n300\n0\n"},
        {"empty lines are dropped", "500\n\n300\n\n", 400, "500\n400\n300\n"},
        {"a last line without a break is kept", "500\n300", 100, "500\n300\n100\n"},
        {"trailing words are kept and compare by the number", "120 word\n", 130, "130\n120 word\n"},
        {"below a line with trailing words", "120 word\n", 100, "120 word\n100\n"},
        {"leading blanks before the number", "  700\n", 800, "800\n  700\n"},
        {"the largest score", "500\n", kMax, "4294967295\n500\n"},
        {"an empty file", "", 5, "5\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove("evolvedScore.txt");
        if (c.before) writeFile("evolvedScore.txt", c.before);
        saveHighScore(c.score, "evolvedScore");
        EXPECT_EQ(readFile("evolvedScore.txt"), c.after);
    }
}

TEST_F(HighScores, LinesThatAreNotPlainScoresKeepTheirPlace) {
    // Such a line compares as the largest score: nothing goes above it, the numbered lines around
    // it stay in order, and the line is written back byte for byte.
    struct Case {
        const char* name;
        const char* before;
        std::uint32_t score;
        const char* after;
    };
    const Case cases[] = {
        {"words first", "hello\n500\n", 900, "hello\n900\n500\n"},
        {"words last", "500\nhello\n", 100, "500\nhello\n100\n"},
        {"number beyond 32 bits", "99999999999\n500\n", kMax, "99999999999\n4294967295\n500\n"},
        {"4294967296 is beyond 32 bits", "4294967296\n7\n", 8, "4294967296\n8\n7\n"},
        {"a sign is not a number", "-5\n3\n", 4, "-5\n4\n3\n"},
        {"blanks only", "   \n3\n", 4, "   \n4\n3\n"},
        {"carriage return line ends", "500\r\n300\r\n", 400, "500\r\n400\n300\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile("deadlineScore.txt", c.before);
        saveHighScore(c.score, "deadlineScore");
        EXPECT_EQ(readFile("deadlineScore.txt"), c.after);
    }
}

TEST_F(HighScores, LineValues) {
    const std::pair<const char*, std::uint32_t> cases[] = {
        {"120 word", 120}, {"  42", 42}, {"\t7x", 7}, {"007", 7}, {"0", 0},
        {"4294967295", kMax}, {"4294967296", kMax}, {"abc", kMax}, {"", kMax}, {"+5", kMax},
    };
    for (const auto& [line, value] : cases) {
        SCOPED_TRACE(line);
        EXPECT_EQ(scoreLineValue(line), value);
    }
}

TEST_F(HighScores, LoadShowsTheFirstFiveLinesAsTheyStand) {
    EXPECT_EQ(loadHighScores("wavesScore"), std::vector<std::string>{"NO HIGHSCORES"});

    writeFile("wavesScore.txt", "700\n600\n500\n400\n300\n200\n100\n");
    EXPECT_EQ(loadHighScores("wavesScore"), (std::vector<std::string>{"700", "600", "500", "400", "300"}));
    saveHighScore(450, "wavesScore");
    EXPECT_EQ(readFile("wavesScore.txt"), "700\n600\n500\n450\n400\n300\n200\n100\n");

    writeFile("wavesScore.txt", "500\n\n120 word\n");
    EXPECT_EQ(loadHighScores("wavesScore"), (std::vector<std::string>{"500", "", "120 word"}));

    writeFile("wavesScore.txt", "");
    EXPECT_TRUE(loadHighScores("wavesScore").empty());
}

TEST_F(HighScores, AnInterruptedSaveLeavesTheOldFileWhole) {
    writeFile("evolvedScore.txt", "500\n300\n");
    ScoreFileContents old = readScoreFile("evolvedScore.txt");
    ASSERT_EQ(old.state, ScoreFileState::Writable);
    std::string staged = stageScoreFile("evolvedScore.txt", insertScore(900, old.lines));
    ASSERT_FALSE(staged.empty());

    // A crash here: the score file still holds exactly what it held, the new list waits beside it.
    EXPECT_EQ(readFile("evolvedScore.txt"), "500\n300\n");
    EXPECT_EQ(loadHighScores("evolvedScore"), (std::vector<std::string>{"500", "300"}));
    EXPECT_EQ(readFile(staged), "900\n500\n300\n");

    // The next game's save is not disturbed by the leftover and leaves nothing behind itself.
    saveHighScore(400, "evolvedScore");
    EXPECT_EQ(readFile("evolvedScore.txt"), "500\n400\n300\n");
    EXPECT_EQ(folderEntries(), std::vector<std::string>{"evolvedScore.txt"});
}

TEST_F(HighScores, ASaveThatCannotWriteItsNewFileChangesNothing) {
    writeFile("evolvedScore.txt", "500\n300\n");
    // Something the new file cannot be written over stands at its place (as a full disk would
    // stop the write): the save gives up and the old file stays.
    fs::create_directory("evolvedScore.txt." + std::to_string(getpid()) + ".new");
    saveHighScore(900, "evolvedScore");
    EXPECT_EQ(readFile("evolvedScore.txt"), "500\n300\n");
    EXPECT_FALSE(commitScoreFile("no-such-staged-file", "evolvedScore.txt"));
    EXPECT_EQ(readFile("evolvedScore.txt"), "500\n300\n");
}

TEST_F(HighScores, AReadOnlyFileKeepsItsLinesAndIsStillShown) {
    writeFile("evolvedScore.txt", "500\n300\n");
    ::chmod("evolvedScore.txt", 0444);
    // The folder stays writable, so a careless save could still rename a new file over this one.
    ::chmod(folder.c_str(), 0777);

    // Root writes through any permission bits, so when the test runs as root the save and the
    // load run in a child process that has given up root.
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(pipeEnds[0]);
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(3);
        if (::access("evolvedScore.txt", W_OK) == 0) ::_exit(4); // the trick did not work
        saveHighScore(900, "evolvedScore");
        std::string shown;
        for (const std::string& line : loadHighScores("evolvedScore")) shown += line + "|";
        if (::write(pipeEnds[1], shown.data(), shown.size()) != ssize_t(shown.size())) ::_exit(5);
        ::_exit(0);
    }
    ::close(pipeEnds[1]);
    std::string shown;
    char buffer[256];
    for (ssize_t n; (n = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;) shown.append(buffer, std::size_t(n));
    ::close(pipeEnds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0) << "3: could not drop root, 4: the file was still writable, 5: pipe";

    EXPECT_EQ(shown, "500|300|");
    EXPECT_EQ(readFile("evolvedScore.txt"), "500\n300\n");
    EXPECT_EQ(folderEntries(), std::vector<std::string>{"evolvedScore.txt"});
}

TEST_F(HighScores, AScoreFileReachedThroughALinkIsUpdatedWhereItLives) {
    fs::create_directory("elsewhere");
    writeFile("elsewhere/scores.txt", "500\n");
    fs::create_symlink("elsewhere/scores.txt", "evolvedScore.txt");
    saveHighScore(600, "evolvedScore");
    EXPECT_TRUE(fs::is_symlink("evolvedScore.txt"));
    EXPECT_EQ(readFile("elsewhere/scores.txt"), "600\n500\n");
}

} // namespace
