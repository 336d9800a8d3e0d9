// Settings: the player's choices kept between runs in kavoryn.conf under the XDG config folder
// (~/.config/kavoryn/kavoryn.conf). UTF-8 lines "key = value"; a line whose first character
// other than a space is '#' is a comment; spaces around keys and values are dropped. Read by the
// program's entry only: at the start, and again before F10 saves the glow's new state (the file
// may have changed since); a line it cannot use is ignored with a warning and never stops the
// game. Saving keeps the player's comments, unknown keys and order, and changes only the lines of
// values that changed.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

class Settings {
  public:
    // kavorynConfigFolder()/kavoryn.conf; empty when no folder is known.
    static std::filesystem::path defaultPath();
    // A board's address as the settings and --board take it: http:// or https://, no spaces or
    // controls, at most 2,048 bytes; it goes to libcurl as it stands.
    static bool acceptableBoard(const std::string& address);

    // Reads path; a file that does not exist is simply no settings. False, with reason, only
    // when it exists and cannot be read.
    bool load(const std::filesystem::path& path, std::string& reason);
    // The text of a file, as load takes it; fills warnings.
    void parse(const std::string& text);
    // The file's text with the current values: the lines read, with a changed value's line
    // rewritten and values never written added at the end.
    std::string text() const;
    // Writes text() crash-safe (beside it first, flushed, renamed over), creating the folder.
    bool save(const std::filesystem::path& path, std::string& reason) const;

    std::string board;        // the board's address (http:// or https://); empty: none, nothing is sent
    std::string name;         // the player's name on the board, trimmed; empty: none
    bool submitBests = false; // submit_bests: send each new best by itself (needs board and name)
    bool glow = false;        // glow: light bleeding from the bright parts of the picture

    // One line each, naming the line and what was wrong: a line without '=', a bad value, an
    // unknown key (once per key).
    std::vector<std::string> warnings;

  private:
    struct Line {
        std::string text;  // as read, without its line end
        std::string key;   // a known key this line set, or empty
        std::string value; // the value written on it, as the line had it
    };
    std::vector<Line> lines;
    std::string valueOf(const std::string& key) const; // the current value, as written in the file
};
