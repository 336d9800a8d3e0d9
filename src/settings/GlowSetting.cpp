/*
 * Finds the settings file, reads the glow switch from it and rewrites that switch among the
 * player's other lines. Reading and writing share keyAndValue, so both recognise the same lines as
 * glow lines. The file is opened afresh on each call and nothing is cached, so a read after a
 * successful write sees the new value.
 */
#include "settings/GlowSetting.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

namespace {

// Keys that may stand in the file without a warning; of these, only glow is acted on here.
const char* const kKnownKeys[] = {"board", "name", "submit_bests", "glow"};

std::string trimmed(const std::string& text) {
    // The carriage return is trimmed too, so a file with CRLF line ends gives the same keys and
    // values.
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// Splits "key = value" (a comment or blank line gives false).
bool keyAndValue(const std::string& line, std::string& key, std::string& value) {
    const std::string text = trimmed(line);
    if (text.empty() || text[0] == '#') return false;
    // The first equals sign splits the line, so a value may hold more of them: "name = a=b" gives
    // the value "a=b".
    const auto equals = text.find('=');
    // A line without an equals sign becomes a key with an empty value, so read() can report it
    // instead of passing over it like a comment.
    if (equals == std::string::npos) {
        key = text;
        value.clear();
        return true;
    }
    key = trimmed(text.substr(0, equals));
    value = trimmed(text.substr(equals + 1));
    return true;
}

bool known(const std::string& key) {
    for (const char* k : kKnownKeys)
        if (key == k) return true;
    return false;
}

} // namespace

std::string GlowSetting::defaultPath() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    // A relative path here is ignored and the HOME rule below is tried instead.
    if (config && config[0] == '/') return std::string(config) + "/kavoryn/kavoryn.conf";
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return std::string(home) + "/.config/kavoryn/kavoryn.conf";
    return "";
}

bool GlowSetting::read() const {
    std::ifstream in(path);
    if (path.empty() || !in) return false;
    bool on = false, warned = false;
    std::string line, key, value;
    while (std::getline(in, line)) {
        if (!keyAndValue(line, key, value)) continue;
        if (key == "glow" && (value == "on" || value == "off")) {
            // The last valid glow line wins, since a later one overwrites this.
            on = value == "on";
        } else if (!known(key) || key == "glow") {
            // A glow line with a value other than on or off lands here as well, and leaves the
            // earlier setting standing.
            if (!warned) std::fprintf(stderr, "Kavoryn: %s: skipping '%s'\n", path.c_str(), trimmed(line).c_str());
            warned = true;
        }
    }
    return on;
}

bool GlowSetting::write(bool on) const {
    namespace fs = std::filesystem;
    if (path.empty()) {
        std::fprintf(stderr, "Kavoryn: no home folder to keep the glow setting in\n");
        return false;
    }
    std::vector<std::string> lines;
    bool replaced = false;
    {
        // The inner scope closes the reader before the file is replaced below.
        std::ifstream in(path);
        std::string line, key, value;
        while (in && std::getline(in, line)) {
            if (keyAndValue(line, key, value) && key == "glow") {
                if (replaced) continue; // one glow line is enough
                line = std::string("glow = ") + (on ? "on" : "off");
                replaced = true;
            }
            lines.push_back(line);
        }
    }
    // Reached with no glow line found, as in a new file: the setting goes at the end.
    if (!replaced) lines.push_back(std::string("glow = ") + (on ? "on" : "off"));
    std::error_code error;
    // The error is not looked at here, because a folder that could not be made shows up as a
    // failed open of the temporary file.
    fs::create_directories(fs::path(path).parent_path(), error);
    // A whole new file renamed over the old one: a crash leaves the old or the new, never half.
    const std::string temporary = path + ".new";
    {
        // The temporary file lies in the same folder as its target, so the rename does not have to
        // cross file systems.
        std::ofstream out(temporary, std::ios::trunc);
        for (const std::string& line : lines) out << line << '\n';
        // Flushed before the check, so that a full disk met while emptying the stream's buffer is
        // noticed before the rename.
        out.flush();
        if (!out) {
            std::fprintf(stderr, "Kavoryn: cannot write %s\n", temporary.c_str());
            fs::remove(temporary, error);
            return false;
        }
    }
    fs::rename(temporary, path, error);
    if (error) {
        // The message is printed before the cleanup, because remove() overwrites error.
        std::fprintf(stderr, "Kavoryn: cannot write %s: %s\n", path.c_str(), error.message().c_str());
        fs::remove(temporary, error);
        return false;
    }
    return true;
}
