// libFuzzer target for the score files. The first four bytes are the score, the rest is what the
// score file held; each run loads the file, saves the score and checks the result against a
// plain reading of the format: the five lines shown, the file rewritten with every non-empty
// line kept in order and the score in its place, or left byte for byte when it is beyond the
// limits, and nothing else left in the folder.
#include "scores/HighScores.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

fs::path folder;
std::string baseName, fileName;

void check(bool ok, const char* what) {
    if (ok)
        return;
    std::fprintf(stderr, "score file fuzz: %s\n", what);
    std::abort();
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The lines of text as the format defines them: split at "\n", a last line without one counts.
std::vector<std::string> plainLines(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    std::istringstream in(text);
    while (std::getline(in, line))
        lines.push_back(line);
    return lines;
}

std::uint64_t plainValue(const std::string& line) {
    std::size_t i = line.find_first_not_of(" \t\n\v\f\r");
    if (i == std::string::npos || line[i] < '0' || line[i] > '9')
        return 0xFFFFFFFFu;
    std::uint64_t value = 0;
    for (; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i) {
        value = value * 10 + std::uint64_t(line[i] - '0');
        if (value > 0xFFFFFFFFu)
            return 0xFFFFFFFFu;
    }
    return value;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // tmpfs where there is one: every save flushes to disk.
    const fs::path parent = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    std::string templ = (parent / "kavoryn-fuzz-XXXXXX").string();
    check(mkdtemp(templ.data()) != nullptr, "no temporary folder");
    folder = templ;
    baseName = (folder / "scores").string();
    fileName = baseName + ".txt";
    std::atexit([] {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::uint32_t score = 0;
    std::memcpy(&score, data, size < 4 ? size : 4);
    const std::string before(reinterpret_cast<const char*>(data) + (size < 4 ? size : 4),
                             reinterpret_cast<const char*>(data) + size);
    std::ofstream(fileName, std::ios::binary | std::ios::trunc) << before;

    const std::vector<std::string> all = plainLines(before);
    bool withinLimits = before.size() <= kScoreFileMaxBytes;
    std::vector<std::string> shown;
    for (const std::string& line : all) {
        if (line.size() > kScoreLineMaxBytes) {
            withinLimits = false;
            break;
        }
        if (shown.size() < 5)
            shown.push_back(line);
    }
    check(loadHighScores(baseName) == shown, "loadHighScores differs from the first five lines");

    saveHighScore(score, baseName);
    const std::string after = readFile(fileName);
    if (!withinLimits) {
        check(after == before, "a file beyond the limits was changed");
    } else {
        std::string expected;
        bool inserted = false;
        for (const std::string& line : all) {
            if (line.empty())
                continue;
            if (!inserted && score > plainValue(line)) {
                expected += std::to_string(score) + "\n";
                inserted = true;
            }
            expected += line + "\n";
        }
        if (!inserted)
            expected += std::to_string(score) + "\n";
        check(after == expected, "the saved file differs from the old lines with the score inserted");
    }
    int entries = 0;
    for (const auto& entry : fs::directory_iterator(folder))
        entries += entry.path() == fileName ? 1 : 100;
    check(entries == 1, "the save left something beside the score file");
    return 0;
}
