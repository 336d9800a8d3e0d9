#include "scores/HighScores.h"

#include "platform/files/FileWrites.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <limits>

namespace {

constexpr std::size_t kShownLines = 5;
constexpr int kMaxLinkHops = 40; // the kernel's own limit before ELOOP
const char* const kNoScores = "NO HIGHSCORES";

enum class ReadOutcome { Whole, BeyondLimit, Failed };

// The file's bytes from its start, at most maxBytes of them, plus one more to tell a file that
// goes on (BeyondLimit) from one that ends there.
ReadOutcome readAtMost(int fd, std::size_t maxBytes, std::string& text) {
    char buffer[65536];
    while (true) {
        std::size_t wanted = std::min(sizeof buffer, maxBytes + 1 - text.size());
        const long n = readFile(fd, buffer, wanted);
        if (n < 0)
            return ReadOutcome::Failed;
        if (n == 0)
            return ReadOutcome::Whole;
        text.append(buffer, std::size_t(n));
        if (text.size() > maxBytes)
            return ReadOutcome::BeyondLimit;
    }
}

// Lines of text without their "\n" (a last line without one counts), up to maxLines; skipEmpty
// drops "" lines. False, with the lines before it kept, at a line longer than kScoreLineMaxBytes.
bool splitLines(const std::string& text, std::size_t maxLines, bool skipEmpty,
                std::vector<std::string>& out) {
    std::size_t start = 0;
    while (out.size() < maxLines && start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        if (end - start > kScoreLineMaxBytes)
            return false;
        if (!skipEmpty || end > start)
            out.emplace_back(text, start, end - start);
        start = end + 1;
    }
    return true;
}

std::string joinLines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

// A score file reached through a symbolic link is replaced where it really lives, so the link
// (someone's way of keeping scores elsewhere) survives the rename; a link to a file that does
// not exist yet has that file created. A link loop is left to the open, which refuses it.
std::string replaceablePath(const std::string& fileName) {
    namespace fs = std::filesystem;
    fs::path path = fileName;
    std::error_code error;
    for (int hop = 0; hop < kMaxLinkHops; ++hop) {
        if (!fs::is_symlink(path, error))
            return path.string();
        fs::path target = fs::read_symlink(path, error);
        if (error)
            return fileName;
        path = target.is_absolute() ? target : path.parent_path() / target;
    }
    return fileName;
}

// The process id in a staged file's name, or 0 when the name is not one of ours for prefix.
long stagedWriter(const std::string& name, const std::string& prefix) {
    const std::string suffix = ".new";
    if (name.size() <= prefix.size() + suffix.size() || name.compare(0, prefix.size(), prefix) != 0 ||
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
        return 0;
    const std::string digits = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
    if (digits.size() > 9 || digits[0] == '0' ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return 0;
    return std::stol(digits);
}

} // namespace

void removeStaleStagedFiles(const std::string& fileName) {
    namespace fs = std::filesystem;
    const fs::path path = fileName;
    const fs::path folder = path.parent_path().empty() ? fs::path(".") : path.parent_path();
    const std::string prefix = path.filename().string() + ".";
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const long writer = stagedWriter(it->path().filename().string(), prefix);
        // A live writer (or one we may not signal) may still be about to rename its file.
        if (writer == 0 || writer == currentProcessId() || !processIsGone(writer))
            continue;
        removeFile(it->path());
    }
}

ScoreFileContents readScoreFile(const std::string& fileName) {
    ScoreFileContents contents;
    // Opened for reading and writing, never created or truncated: only a file the game may
    // rewrite is read here. A device or pipe under the score name is nothing to replace.
    int fd = openRegularFile(fileName, FileAccess::ReadWrite);
    if (fd < 0) {
        contents.state = errno == ENOENT ? ScoreFileState::Absent : ScoreFileState::Locked;
        return contents;
    }
    ReadOutcome outcome = readAtMost(fd, kScoreFileMaxBytes, contents.text);
    closeFile(fd);
    // Rewriting from a partial read would lose the unread lines.
    if (outcome != ReadOutcome::Whole ||
        !splitLines(contents.text, std::numeric_limits<std::size_t>::max(), true, contents.lines)) {
        contents = ScoreFileContents{};
        contents.state = ScoreFileState::Locked;
        return contents;
    }
    contents.state = ScoreFileState::Writable;
    return contents;
}

std::uint32_t scoreLineValue(const std::string& line) {
    constexpr std::uint32_t unreadable = std::numeric_limits<std::uint32_t>::max();
    std::size_t i = 0;
    while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i])))
        ++i;
    if (i == line.size() || !std::isdigit(static_cast<unsigned char>(line[i])))
        return unreadable;
    std::uint64_t value = 0;
    for (; i < line.size() && std::isdigit(static_cast<unsigned char>(line[i])); ++i) {
        value = value * 10 + std::uint64_t(line[i] - '0');
        if (value > unreadable)
            return unreadable;
    }
    return std::uint32_t(value);
}

std::vector<std::string> insertScore(std::uint32_t score, const std::vector<std::string>& lines) {
    char text[24];
    std::snprintf(text, sizeof text, "%lu", static_cast<unsigned long>(score));
    std::vector<std::string> result;
    result.reserve(lines.size() + 1);
    bool inserted = false;
    for (const std::string& line : lines) {
        // Strictly greater: an equal score goes after the older ones.
        if (!inserted && score > scoreLineValue(line)) {
            result.push_back(text);
            inserted = true;
        }
        result.push_back(line);
    }
    if (!inserted)
        result.push_back(text);
    return result;
}

StagedScoreFile stageScoreFile(const std::string& fileName, const std::vector<std::string>& lines) {
    StagedScoreFile result;
    const std::filesystem::path staged = stagedPathFor(fileName);
    // The replacement keeps the permissions the player gave the old file.
    StageOptions options;
    options.mode = 0666;
    options.keepTargetMode = true;
    const std::string text = joinLines(lines);
    if (!writeStagedFile(staged, fileName, text.data(), text.size(), options)) {
        result.folderRefused = errno == EACCES || errno == EPERM;
        return result;
    }
    result.path = staged.string();
    return result;
}

bool commitScoreFile(const std::string& stagedPath, const std::string& fileName) {
    return commitStagedFile(stagedPath, fileName);
}

bool rewriteScoreFileInPlace(const std::string& fileName, const std::string& oldText,
                             const std::vector<std::string>& lines) {
    int fd = openRegularFile(fileName, FileAccess::Write);
    if (fd < 0)
        return false;
    const std::string text = joinLines(lines);
    // Written over the old bytes before the file is cut to length, so should the write stop part
    // way, the old bytes go back into space the file already holds.
    bool written = writeAllAt(fd, text.data(), text.size(), 0) &&
                   truncateFile(fd, std::int64_t(text.size())) && flushFile(fd);
    if (!written && writeAllAt(fd, oldText.data(), oldText.size(), 0) &&
        truncateFile(fd, std::int64_t(oldText.size())))
        flushFile(fd);
    closeFile(fd);
    return written;
}

void saveHighScore(std::uint32_t score, const std::string& baseName) {
    const std::string fileName = replaceablePath(baseName + ".txt");
    removeStaleStagedFiles(fileName);
    ScoreFileContents old = readScoreFile(fileName);
    if (old.state == ScoreFileState::Locked)
        return; // its lines matter more than this score
    const std::vector<std::string> lines = insertScore(score, old.lines);
    StagedScoreFile staged = stageScoreFile(fileName, lines);
    if (!staged.path.empty())
        commitScoreFile(staged.path, fileName);
    else if (staged.folderRefused && old.state == ScoreFileState::Writable)
        rewriteScoreFileInPlace(fileName, old.text, lines);
}

std::vector<std::string> loadHighScores(const std::string& baseName) {
    // Reading needs no write access: a read-only file still shows its scores.
    int fd = openRegularFile(baseName + ".txt", FileAccess::Read);
    if (fd < 0)
        return {kNoScores};
    // Five lines of the longest kind, and one byte more to see where the fifth one ends.
    std::string text;
    readAtMost(fd, kShownLines * (kScoreLineMaxBytes + 1), text);
    closeFile(fd);
    std::vector<std::string> lines;
    splitLines(text, kShownLines, false, lines);
    return lines;
}
