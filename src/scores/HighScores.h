// The high score files: one plain-text file per mode in the working folder (base name + ".txt"),
// one unsigned decimal score per line, best first, equal scores oldest first, nothing trimmed.
// Free functions that know nothing of modes. A save never leaves a half-written file: the new
// list is written beside the old file and renamed over it in one step.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Inserts score into baseName.txt (creating it when missing), keeping every line already there
// except empty ones. A file that exists but cannot be rewritten is left exactly as it is and the
// score is dropped without a message.
void saveHighScore(std::uint32_t score, const std::string& baseName);

// The first five lines of baseName.txt as they stand, or the one line "NO HIGHSCORES" when the
// file cannot be opened for reading.
std::vector<std::string> loadHighScores(const std::string& baseName);

// ---- the steps of saveHighScore, in the order it runs them (tests stop between them) ----

enum class ScoreFileState {
    Absent,   // no such file: the save creates it
    Writable, // read and may be replaced
    Locked,   // exists but cannot be both read and written: never touched
};

struct ScoreFileContents {
    ScoreFileState state = ScoreFileState::Absent;
    std::vector<std::string> lines; // non-empty lines as read, line breaks removed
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

// Writes the lines, each followed by "\n", to a new file in the same folder as fileName and
// flushes it to disk. Returns that file's path, or "" (and leaves nothing behind) on any failure.
std::string stageScoreFile(const std::string& fileName, const std::vector<std::string>& lines);

// Renames the staged file over fileName (an atomic replacement). On failure the staged file is
// removed and fileName keeps its old contents.
bool commitScoreFile(const std::string& stagedPath, const std::string& fileName);
