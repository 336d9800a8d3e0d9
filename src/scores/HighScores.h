// The high score files: one plain-text file per mode in the working folder (base name + ".txt"),
// one unsigned decimal score per line, best first, equal scores oldest first, nothing trimmed.
// Free functions that know nothing of modes. A save never leaves a half-written file: the new
// list is written beside the old file and renamed over it in one step. Whatever stands under a
// score file's name (a pipe, a device, a link, a huge file), game over never waits and memory
// stays bounded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// No file the game wrote comes near these: a file or a line beyond them is left exactly as it
// is, and the new score is dropped, so a game over stays instant. 4 MiB hold about 380,000 scores.
constexpr std::size_t kScoreFileMaxBytes = std::size_t(4) << 20;
constexpr std::size_t kScoreLineMaxBytes = 4096; // without its "\n"

// Inserts score into baseName.txt (creating it when missing), keeping every line already there
// except empty ones. A file that exists but cannot be rewritten, is not a regular file, or is
// beyond the limits above is left exactly as it is and the score is dropped without a message.
// A link under the score name is kept: the file it points to is updated, or created.
void saveHighScore(std::uint32_t score, const std::string& baseName);

// The first five lines of baseName.txt as they stand, or the one line "NO HIGHSCORES" when the
// file cannot be opened for reading or is not a regular file. Never blocks; the lines end
// before the first one longer than kScoreLineMaxBytes.
std::vector<std::string> loadHighScores(const std::string& baseName);

// ---- the steps of saveHighScore, in the order it runs them (tests stop between them) ----

// Removes the staged files that saves of fileName killed before their rename left behind: only
// names of the form fileName + "." + process id + ".new" whose process is gone.
void removeStaleStagedFiles(const std::string& fileName);

enum class ScoreFileState {
    Absent,   // no such file: the save creates it
    Writable, // read and may be replaced
    Locked,   // exists but cannot be both read and written, or is no score file: never touched
};

struct ScoreFileContents {
    ScoreFileState state = ScoreFileState::Absent;
    std::vector<std::string> lines; // non-empty lines as read, line breaks removed
    std::string text;               // the file's bytes, to put back should a rewrite in place fail
};

// Reads the file the save is about to replace.
ScoreFileContents readScoreFile(const std::string& fileName);

// What a line compares as: the unsigned decimal number at its start after leading white space.
// A line the game cannot read as a score (no number at its start, or a number beyond 32 bits)
// compares as 4294967295, the largest score: no new score is ever placed above it, so the
// numbered lines around it stay in order, and the line itself is written back unchanged.
std::uint32_t scoreLineValue(const std::string& line);

// The list with score's "%lu" text inserted before the first line it is strictly greater than,
// or at the end.
std::vector<std::string> insertScore(std::uint32_t score, const std::vector<std::string>& lines);

struct StagedScoreFile {
    std::string path;           // the new file, or "" when nothing was staged
    bool folderRefused = false; // the folder would not take a new file (no permission to create)
};

// Writes the lines, each followed by "\n", to a new file in the same folder as fileName and
// flushes it to disk. On any failure nothing is left behind and the path is "".
StagedScoreFile stageScoreFile(const std::string& fileName, const std::vector<std::string>& lines);

// Renames the staged file over fileName (an atomic replacement). On failure the staged file is
// removed and fileName keeps its old contents.
bool commitScoreFile(const std::string& stagedPath, const std::string& fileName);

// The way left when the folder refuses a staged file but the score file itself is writable:
// writes the lines over the file in place and flushes it. Not crash-safe; if a write fails the
// old bytes (oldText) are put back. False when the file could not be opened or written.
bool rewriteScoreFileInPlace(const std::string& fileName, const std::string& oldText,
                             const std::vector<std::string>& lines);
