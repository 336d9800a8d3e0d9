#include "scores/HighScores.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::size_t kShownLines = 5;
const char* const kNoScores = "NO HIGHSCORES";

// Lines of an open file without their "\n", up to maxLines; skipEmpty drops "" lines.
// False when reading failed part way, so the caller never mistakes a short read for the file.
bool readLines(std::FILE* file, std::size_t maxLines, bool skipEmpty, std::vector<std::string>& out) {
    char* buffer = nullptr;
    std::size_t capacity = 0;
    ssize_t length;
    while (out.size() < maxLines && (length = ::getline(&buffer, &capacity, file)) >= 0) {
        std::string line(buffer, std::size_t(length));
        if (!line.empty() && line.back() == '\n') line.pop_back();
        if (skipEmpty && line.empty()) continue;
        out.push_back(std::move(line));
    }
    std::free(buffer);
    return !std::ferror(file);
}

// A score file reached through a symbolic link is replaced where it really lives, so the link
// (someone's way of keeping scores elsewhere) survives the rename.
std::string replaceablePath(const std::string& fileName) {
    std::error_code error;
    if (!std::filesystem::is_symlink(fileName, error)) return fileName;
    std::filesystem::path target = std::filesystem::canonical(fileName, error);
    return error ? fileName : target.string();
}

bool writeAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += std::size_t(n);
    }
    return true;
}

// Makes the rename itself survive a power cut; a failure here changes nothing already done.
void syncFolderOf(const std::string& fileName) {
    std::filesystem::path folder = std::filesystem::path(fileName).parent_path();
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

ScoreFileContents readScoreFile(const std::string& fileName) {
    ScoreFileContents contents;
    // Opened for reading and writing, never created or truncated: only a file the game may
    // rewrite is read here.
    int fd = ::open(fileName.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        contents.state = errno == ENOENT ? ScoreFileState::Absent : ScoreFileState::Locked;
        return contents;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        // A device or pipe under the score file's name is nothing the game should replace.
        ::close(fd);
        contents.state = ScoreFileState::Locked;
        return contents;
    }
    std::FILE* file = ::fdopen(fd, "r");
    if (file == nullptr) {
        ::close(fd);
        contents.state = ScoreFileState::Locked;
        return contents;
    }
    bool whole = readLines(file, std::numeric_limits<std::size_t>::max(), true, contents.lines);
    std::fclose(file);
    // Rewriting from a partial read would lose the unread lines.
    contents.state = whole ? ScoreFileState::Writable : ScoreFileState::Locked;
    if (!whole) contents.lines.clear();
    return contents;
}

std::uint32_t scoreLineValue(const std::string& line) {
    constexpr std::uint32_t unreadable = std::numeric_limits<std::uint32_t>::max();
    std::size_t i = 0;
    while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
    if (i == line.size() || !std::isdigit(static_cast<unsigned char>(line[i]))) return unreadable;
    std::uint64_t value = 0;
    for (; i < line.size() && std::isdigit(static_cast<unsigned char>(line[i])); ++i) {
        value = value * 10 + std::uint64_t(line[i] - '0');
        if (value > unreadable) return unreadable;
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
    if (!inserted) result.push_back(text);
    return result;
}

std::string stageScoreFile(const std::string& fileName, const std::vector<std::string>& lines) {
    // One name per process, so two copies of the game never write into the same new file.
    std::string staged = fileName + "." + std::to_string(::getpid()) + ".new";
    int fd = ::open(staged.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return "";
    // The replacement keeps the permissions the player gave the old file.
    struct stat old {};
    if (::stat(fileName.c_str(), &old) == 0) ::fchmod(fd, old.st_mode & 07777);

    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    bool written = writeAll(fd, text) && ::fsync(fd) == 0;
    written = (::close(fd) == 0) && written;
    if (!written) {
        ::unlink(staged.c_str());
        return "";
    }
    return staged;
}

bool commitScoreFile(const std::string& stagedPath, const std::string& fileName) {
    if (::rename(stagedPath.c_str(), fileName.c_str()) != 0) {
        ::unlink(stagedPath.c_str());
        return false;
    }
    syncFolderOf(fileName);
    return true;
}

void saveHighScore(std::uint32_t score, const std::string& baseName) {
    const std::string fileName = replaceablePath(baseName + ".txt");
    ScoreFileContents old = readScoreFile(fileName);
    if (old.state == ScoreFileState::Locked) return; // its lines matter more than this score
    std::string staged = stageScoreFile(fileName, insertScore(score, old.lines));
    if (!staged.empty()) commitScoreFile(staged, fileName);
}

std::vector<std::string> loadHighScores(const std::string& baseName) {
    // Reading needs no write access: a read-only file still shows its scores.
    std::FILE* file = std::fopen((baseName + ".txt").c_str(), "re");
    if (file == nullptr) return {kNoScores};
    struct stat info {};
    if (::fstat(::fileno(file), &info) != 0 || S_ISDIR(info.st_mode)) {
        std::fclose(file);
        return {kNoScores};
    }
    std::vector<std::string> lines;
    readLines(file, kShownLines, false, lines);
    std::fclose(file);
    return lines;
}
