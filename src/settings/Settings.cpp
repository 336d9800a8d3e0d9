/*
 * Turns the text of kavoryn.conf into typed fields and back while leaving the player's own lines
 * alone. Parsing keeps each line together with the known key and value it set; writing compares
 * those values with the fields and replaces only lines that differ. Parsing resets the whole
 * object first, so fields changed before a load are lost, and saving works from the lines last
 * parsed, not from the file on disk.
 */
#include "settings/Settings.h"

#include "naming/PlayerNameRule.h"
#include "platform/files/FileWrites.h"
#include "settings/XdgFolders.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kLargestFile = 64 * 1024; // bytes: a settings file is a few lines
constexpr std::size_t kLongestAddress = 2048;
const char* const kKnownKeys[] = {"board", "name", "submit_bests", "glow"};

std::string trimmed(const std::string& s) {
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string::npos)
        return "";
    return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

bool startsWithFolded(const std::string& s, const char* prefix) {
    const std::size_t n = std::strlen(prefix);
    if (s.size() < n)
        return false;
    for (std::size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i])
            return false;
    return true;
}

} // namespace

// Only http and https, nothing that could end a header line or be taken for another argument.
bool Settings::acceptableBoard(const std::string& value) {
    if (value.size() > kLongestAddress)
        return false;
    const std::size_t scheme = startsWithFolded(value, "http://")    ? 7
                               : startsWithFolded(value, "https://") ? 8
                                                                     : 0;
    if (scheme == 0 || value.size() == scheme)
        return false;
    return std::none_of(value.begin(), value.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        // Bytes from 0x80 up pass; without the cast a signed char would make them negative and
        // refuse them.
        return u <= 0x20 || u == 0x7F;
    });
}

namespace {

// Matches exactly, so "Yes" is refused, and leaves out untouched on failure: the default or an
// earlier line's value stays in force.
bool readYesNo(const std::string& value, const char* yes, const char* no, bool& out) {
    if (value == yes)
        out = true;
    else if (value == no)
        out = false;
    else
        return false;
    return true;
}

} // namespace

fs::path Settings::defaultPath() {
    const fs::path folder = kavorynConfigFolder();
    // Appending to an empty folder would give a bare "kavoryn.conf" in the working directory.
    return folder.empty() ? folder : folder / "kavoryn.conf";
}

bool Settings::load(const fs::path& path, std::string& reason) {
    std::error_code ec;
    if (!fs::exists(path, ec)) {
        // Puts every field back to its default and clears lines and warnings from an earlier load.
        parse("");
        return true;
    }
    std::ifstream in(path, std::ios::binary);
    std::string text;
    if (in) {
        // One byte over the limit is requested, so 65,536 bytes pass while a longer file shows
        // itself by filling the buffer.
        text.resize(kLargestFile + 1);
        in.read(text.data(), std::streamsize(text.size()));
        text.resize(std::size_t(in.gcount()));
    }
    // A read that ends early sets both fail and eof, which is the normal case here; a failed open
    // leaves eof clear. Both error returns come before parse, so the object keeps its earlier
    // state.
    if (!in && !in.eof()) {
        reason = "cannot read " + path.string();
        return false;
    }
    if (text.size() > kLargestFile) {
        reason = path.string() + " is larger than a settings file can be";
        return false;
    }
    parse(text);
    return true;
}

void Settings::parse(const std::string& text) {
    *this = Settings();
    // A UTF-8 byte order mark would otherwise become part of the first key.
    std::string body = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? text.substr(3) : text;
    std::istringstream in(body);
    std::string raw;
    std::vector<std::string> unknownSeen;
    int number = 0;
    while (std::getline(in, raw)) {
        ++number;
        if (!raw.empty() && raw.back() == '\r')
            raw.pop_back();
        // Stored before any check, so comments, blank lines and rejected lines all come back out
        // of text().
        lines.push_back({raw, "", ""});
        const std::string line = trimmed(raw);
        if (line.empty() || line[0] == '#')
            continue;
        const std::string where = "kavoryn.conf line " + std::to_string(number) + ": ";
        const auto equals = line.find('=');
        if (equals == std::string::npos) {
            warnings.push_back(where + "no '=' (expected key = value), ignored");
            continue;
        }
        const std::string key = trimmed(line.substr(0, equals)), value = trimmed(line.substr(equals + 1));
        if (std::find(std::begin(kKnownKeys), std::end(kKnownKeys), key) == std::end(kKnownKeys)) {
            if (std::find(unknownSeen.begin(), unknownSeen.end(), key) == unknownSeen.end()) {
                unknownSeen.push_back(key);
                // Keys are echoed only when printable, so a stray byte cannot upset the terminal.
                const bool printable =
                    std::all_of(key.begin(), key.end(), [](char c) { return c >= 0x20 && c < 0x7F; });
                warnings.push_back(where + "unknown key " + (printable ? "'" + key + "'" : "") + " ignored");
            }
            continue;
        }
        std::string reason;
        bool ok = true;
        if (key == "board") {
            ok = acceptableBoard(value);
            if (ok)
                board = value;
            else
                reason = "board must be an http:// or https:// address";
        } else if (key == "name") {
            std::string accepted;
            ok = PlayerNameRule::accept(value, accepted, reason);
            if (ok)
                name = accepted;
        } else if (key == "submit_bests") {
            ok = readYesNo(value, "yes", "no", submitBests);
            if (!ok)
                reason = "submit_bests must be yes or no";
        } else if (key == "glow") {
            ok = readYesNo(value, "on", "off", glow);
            if (!ok)
                reason = "glow must be on or off";
        }
        if (!ok) {
            warnings.push_back(where + reason + ", ignored");
            // The line keeps an empty key, so text() never rewrites it. After "glow = on" and
            // "glow = maybe", the first line still counts as the one in force.
            continue;
        }
        lines.back().key = key; // a line left alone on saving unless its value changes
        lines.back().value = value;
    }
}

// Must spell values as parse reads them, or unchanged lines would be rewritten. Any key not tested
// falls through to glow, so pass only entries of kKnownKeys.
std::string Settings::valueOf(const std::string& key) const {
    if (key == "board")
        return board;
    if (key == "name")
        return name;
    if (key == "submit_bests")
        return submitBests ? "yes" : "no";
    return glow ? "on" : "off";
}

std::string Settings::text() const {
    std::vector<std::string> out;
    // out starts index for index with lines; additions go behind, so those indices stay valid.
    for (const Line& line : lines)
        out.push_back(line.text);
    const Settings defaults;
    for (const char* key : kKnownKeys) {
        const std::string value = valueOf(key);
        // The last line naming the key is the one in force.
        auto last = std::find_if(lines.rbegin(), lines.rend(), [&](const Line& l) { return l.key == key; });
        if (last != lines.rend()) {
            // Turns the reverse iterator into a forward index: with 5 lines and a match at index
            // 3, rend() - last is 4, less 1 gives 3.
            if (last->value != value)
                out[std::size_t(lines.rend() - last - 1)] = std::string(key) + " = " + value;
        } else if (value != defaults.valueOf(key)) {
            // A default value with no line of its own is left out of the file.
            out.push_back(std::string(key) + " = " + value);
        }
    }
    std::string text;
    for (const std::string& line : out)
        text += line + "\n";
    return text;
}

bool Settings::save(const fs::path& path, std::string& reason) const {
    if (!makePrivateFolders(path.parent_path(), reason))
        return false;
    const std::string body = text();
    StageOptions options;
    options.mode = 0600;
    return saveFileCrashSafe(path, body.data(), body.size(), options, reason);
}
