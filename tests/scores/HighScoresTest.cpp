// The score files: insertion order, the five lines shown, and that no save ever loses or mangles
// what the file held (interrupted saves, unwritable files, lines that are not plain scores), nor
// waits or swells on whatever stands under a score file's name.
#include "scores/HighScores.h"
#include "support/KitFixture.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include <csignal>
#include <functional>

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

// Runs body in a child process and returns what it produced, or why it failed. asNobody gives up
// root first, since root writes through any permission bits. A watchdog ends a child that blocks,
// so a call that waits for ever fails the test instead of hanging it.
std::string inChild(bool asNobody, const std::function<std::string()>& body) {
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0)
        return "error: pipe";
    pid_t child = ::fork();
    if (child < 0)
        return "error: fork";
    if (child == 0) {
        ::close(pipeEnds[0]);
        ::alarm(60);
        if (asNobody && ::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(3);
        const std::string out = body();
        if (::write(pipeEnds[1], out.data(), out.size()) != ssize_t(out.size()))
            ::_exit(5);
        ::_exit(0);
    }
    ::close(pipeEnds[1]);
    std::string out;
    char buffer[256];
    for (ssize_t n; (n = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
        out.append(buffer, std::size_t(n));
    ::close(pipeEnds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM)
        return "error: blocked until the watchdog fired";
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return "error: child status " + std::to_string(status) + " (3: could not drop root, 5: pipe)";
    return out;
}

std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += line + "|";
    return text;
}

class HighScores : public KitFixture {
  protected:
    void SetUp() override {
        KitFixture::SetUp();
        folder = enterEmptyFolder();
    }
    std::vector<std::string> folderEntries() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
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
        if (c.before)
            writeFile("evolvedScore.txt", c.before);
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
        {"120 word", 120},    {"  42", 42},         {"\t7x", 7},   {"007", 7}, {"0", 0},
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
    std::string staged = stageScoreFile("evolvedScore.txt", insertScore(900, old.lines)).path;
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

TEST_F(HighScores, PermissionsDecideBetweenReplacingRewritingInPlaceAndLeavingAlone) {
    // The saves run as a player who is not root. A read-only file is never replaced, even where
    // the folder would allow a rename over it; a writable file in a folder that refuses new files
    // is rewritten in place, since the crash-safe way cannot stage its copy there.
    struct Case {
        const char* name;
        const char* before; // nullptr: no file
        mode_t fileMode, folderMode;
        const char* after; // nullptr: still no file
        const char* shown;
    };
    const Case cases[] = {
        {"read-only file, open folder", "500\n300\n", 0444, 0777, "500\n300\n", "500|300|"},
        {"read-only file, read-only folder", "500\n300\n", 0444, 0555, "500\n300\n", "500|300|"},
        {"writable file, read-only folder", "500\n300\n", 0666, 0555, "900\n500\n300\n", "900|500|300|"},
        {"in place, shorter without its empty lines", "500\n\n\n\n\n\n\n300\n", 0666, 0555, "900\n500\n300\n",
         "900|500|300|"},
        {"no file, read-only folder", nullptr, 0, 0555, nullptr, "NO HIGHSCORES|"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ::chmod(folder.c_str(), 0777);
        fs::remove("evolvedScore.txt");
        if (c.before) {
            writeFile("evolvedScore.txt", c.before);
            ::chmod("evolvedScore.txt", c.fileMode);
        }
        ::chmod(folder.c_str(), c.folderMode);
        const std::string shown = inChild(true, [] {
            saveHighScore(900, "evolvedScore");
            return joined(loadHighScores("evolvedScore"));
        });
        ::chmod(folder.c_str(), 0777);
        EXPECT_EQ(shown, c.shown);
        if (c.after) {
            EXPECT_EQ(readFile("evolvedScore.txt"), c.after);
            struct stat info {};
            ASSERT_EQ(::stat("evolvedScore.txt", &info), 0);
            EXPECT_EQ(info.st_mode & 0777, c.fileMode) << "the player's permissions stay";
            EXPECT_EQ(folderEntries(), std::vector<std::string>{"evolvedScore.txt"});
        } else {
            EXPECT_TRUE(folderEntries().empty());
        }
    }
}

TEST_F(HighScores, WhatIsNoRegularFileReadsAsNoScoresAndIsNeverReplaced) {
    // A pipe would block a plain open until something wrote to it, and a device reads for ever;
    // neither is a score file, so game over shows no scores and leaves them as they are. The game
    // runs as a player who is not root, so that a save gone wrong could never replace /dev/null.
    ::chmod(folder.c_str(), 0777);
    struct Case {
        const char* name;
        std::function<void()> make;
        std::function<bool()> unchanged;
    };
    const Case cases[] = {
        {"a pipe",
         [] {
             ::mkfifo("evolvedScore.txt", 0666);
             ::chmod("evolvedScore.txt", 0666);
         },
         [] { return fs::is_fifo("evolvedScore.txt"); }},
        {"a link to a device", [] { fs::create_symlink("/dev/null", "evolvedScore.txt"); },
         [] {
             return fs::read_symlink("evolvedScore.txt") == "/dev/null" && fs::is_character_file("/dev/null");
         }},
        {"a folder", [] { fs::create_directory("evolvedScore.txt"); },
         [] { return fs::is_directory("evolvedScore.txt") && fs::is_empty("evolvedScore.txt"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove("evolvedScore.txt");
        c.make();
        const std::string shown = inChild(true, [] {
            std::string first = joined(loadHighScores("evolvedScore"));
            saveHighScore(900, "evolvedScore");
            return first + joined(loadHighScores("evolvedScore"));
        });
        EXPECT_EQ(shown, "NO HIGHSCORES|NO HIGHSCORES|");
        EXPECT_TRUE(c.unchanged());
        EXPECT_EQ(folderEntries(), std::vector<std::string>{"evolvedScore.txt"});
    }
}

TEST_F(HighScores, FilesAndLinesBeyondTheLimitsAreLeftAsTheyAre) {
    // Up to the limits a file is an ordinary score file; one byte beyond, it is left byte for byte
    // and the new score dropped, so a game over never reads or rewrites something huge.
    const std::string longestLine(kScoreLineMaxBytes, '7');
    std::string largestFile;
    while (largestFile.size() + 10 <= kScoreFileMaxBytes)
        largestFile += "123456789\n";
    largestFile += std::string(kScoreFileMaxBytes - largestFile.size() - 1, '1') + "\n";
    ASSERT_EQ(largestFile.size(), kScoreFileMaxBytes);

    struct Case {
        const char* name;
        std::string before;
        bool saved;
        std::vector<std::string> shown;
    };
    const std::vector<std::string> shownOfLargest(5, "123456789");
    const Case cases[] = {
        {"longest line", "500\n" + longestLine + "\n", true, {"500", longestLine, "5"}},
        {"line one byte longer", "500\n" + longestLine + "8\n300\n", false, {"500"}},
        {"long last line without a break", "500\n" + longestLine + "8", false, {"500"}},
        {"long first line", longestLine + "8\n500\n", false, {}},
        {"largest file", largestFile, true, shownOfLargest},
        {"file one byte larger", largestFile + "\n", false, shownOfLargest},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile("wavesScore.txt", c.before);
        saveHighScore(5, "wavesScore");
        const std::string after = readFile("wavesScore.txt");
        // Every line here is above 5, so a save appends it.
        if (c.saved) {
            EXPECT_TRUE(after == c.before + "5\n") << "the score was not appended";
        } else {
            EXPECT_TRUE(after == c.before) << "the file changed";
        }
        EXPECT_EQ(loadHighScores("wavesScore"), c.shown);
        EXPECT_EQ(folderEntries(), std::vector<std::string>{"wavesScore.txt"});
    }
}

TEST_F(HighScores, ALinkUnderTheScoreNameIsKeptAndItsFileUpdatedOrCreated) {
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, const char*>> links; // name, target, in the order made
        const char* baseName;
        const char* file;   // where the scores really live
        const char* before; // nullptr: that file does not exist yet
        const char* after;
    };
    const Case cases[] = {
        {"to an existing file",
         {{"evolvedScore.txt", "elsewhere/scores.txt"}},
         "evolvedScore",
         "elsewhere/scores.txt",
         "500\n",
         "600\n500\n"},
        {"dangling",
         {{"evolvedScore.txt", "elsewhere/scores.txt"}},
         "evolvedScore",
         "elsewhere/scores.txt",
         nullptr,
         "600\n"},
        {"dangling, relative to the link's own folder",
         {{"sub/evolvedScore.txt", "../elsewhere/scores.txt"}},
         "sub/evolvedScore",
         "elsewhere/scores.txt",
         nullptr,
         "600\n"},
        {"dangling through a second link",
         {{"evolvedScore.txt", "hop.txt"}, {"hop.txt", "elsewhere/scores.txt"}},
         "evolvedScore",
         "elsewhere/scores.txt",
         nullptr,
         "600\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& entry : fs::directory_iterator(folder))
            fs::remove_all(entry.path());
        fs::create_directory("elsewhere");
        fs::create_directory("sub");
        for (const auto& [name, target] : c.links)
            fs::create_symlink(target, name);
        if (c.before)
            writeFile(c.file, c.before);

        saveHighScore(600, c.baseName);
        for (const auto& [name, target] : c.links) {
            EXPECT_TRUE(fs::is_symlink(name)) << name;
            EXPECT_EQ(fs::read_symlink(name), target) << name;
        }
        EXPECT_EQ(readFile(c.file), c.after);
        EXPECT_EQ(loadHighScores(c.baseName).front(), "600");
        EXPECT_EQ(std::distance(fs::directory_iterator("elsewhere"), fs::directory_iterator()), 1)
            << "only the score file, nothing staged left beside it";
    }
}

TEST_F(HighScores, LinksThatLeadNowhereUsefulAreLeftAlone) {
    const std::pair<const char*, std::vector<std::pair<const char*, const char*>>> cases[] = {
        {"a loop", {{"evolvedScore.txt", "other.txt"}, {"other.txt", "evolvedScore.txt"}}},
        {"into a missing folder", {{"evolvedScore.txt", "missing/scores.txt"}}},
    };
    for (const auto& [name, links] : cases) {
        SCOPED_TRACE(name);
        for (const auto& entry : fs::directory_iterator(folder))
            fs::remove_all(entry.path());
        for (const auto& [link, target] : links)
            fs::create_symlink(target, link);
        saveHighScore(600, "evolvedScore");
        EXPECT_EQ(loadHighScores("evolvedScore"), std::vector<std::string>{"NO HIGHSCORES"});
        for (const auto& [link, target] : links)
            EXPECT_EQ(fs::read_symlink(link), target) << link;
        EXPECT_EQ(folderEntries().size(), links.size());
    }
}

TEST_F(HighScores, ASaveClearsWhatSavesKilledBeforeTheirRenameLeftBehind) {
    writeFile("evolvedScore.txt", "500\n");
    // One game killed between staging and renaming, and one still about to rename (it waits on a
    // pipe until this process has saved).
    pid_t killed = ::fork();
    ASSERT_GE(killed, 0);
    if (killed == 0) {
        stageScoreFile("evolvedScore.txt", {"900", "500"});
        ::_exit(0);
    }
    ::waitpid(killed, nullptr, 0);
    int go[2], ready[2];
    ASSERT_EQ(::pipe(go), 0);
    ASSERT_EQ(::pipe(ready), 0);
    pid_t live = ::fork();
    ASSERT_GE(live, 0);
    if (live == 0) {
        std::string staged = stageScoreFile("evolvedScore.txt", {"800", "500"}).path;
        char byte = 1;
        if (::write(ready[1], &byte, 1) != 1 || ::read(go[0], &byte, 1) != 1)
            ::_exit(1);
        ::_exit(commitScoreFile(staged, "evolvedScore.txt") ? 0 : 2);
    }
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);

    const std::string killedFile = "evolvedScore.txt." + std::to_string(killed) + ".new";
    const std::string liveFile = "evolvedScore.txt." + std::to_string(live) + ".new";
    // Names that are not this file's staged files, whoever made them, are never touched.
    const std::vector<std::string> others = {"wavesScore.txt." + std::to_string(killed) + ".new",
                                             "evolvedScore.txt." + std::to_string(killed) + ".old",
                                             "evolvedScore.txt.12ab.new",
                                             "evolvedScore.txt.0" + std::to_string(killed) + ".new",
                                             "evolvedScore.txt..new",
                                             "xevolvedScore.txt." + std::to_string(killed) + ".new"};
    for (const std::string& name : others)
        writeFile(name, "keep\n");
    ASSERT_TRUE(fs::exists(killedFile));
    ASSERT_TRUE(fs::exists(liveFile));

    saveHighScore(600, "evolvedScore");
    EXPECT_FALSE(fs::exists(killedFile));
    EXPECT_TRUE(fs::exists(liveFile)) << "a writer still alive keeps its file";
    for (const std::string& name : others)
        EXPECT_TRUE(fs::exists(name)) << name;
    EXPECT_EQ(readFile("evolvedScore.txt"), "600\n500\n");

    ASSERT_EQ(::write(go[1], &byte, 1), 1);
    int status = 0;
    ::waitpid(live, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    for (int fd : {go[0], go[1], ready[0], ready[1]})
        ::close(fd);
    // The other game's rename wins, as two copies of the game always could overwrite each other.
    EXPECT_EQ(readFile("evolvedScore.txt"), "800\n500\n");
    EXPECT_FALSE(fs::exists(liveFile));
}

} // namespace
