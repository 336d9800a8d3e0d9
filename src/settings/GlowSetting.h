// GlowSetting: the player's settings file ($XDG_CONFIG_HOME/kavoryn/kavoryn.conf, by default
// ~/.config/kavoryn/kavoryn.conf), as far as the glow goes: reads `glow = on|off` and rewrites
// that one line, keeping every other line as the player wrote it. UTF-8 lines `key = value`,
// `#` comments. Used by the program's entry; the game never reads it.
#pragma once

#include <string>

class GlowSetting {
public:
    // The file's path from $XDG_CONFIG_HOME and $HOME (empty when neither is absolute).
    static std::string defaultPath();

    explicit GlowSetting(std::string path = defaultPath()) : path(std::move(path)) {}

    // Whether the file asks for glow: off when it is missing, unreadable or says anything but
    // on (an unknown key or value is reported once on standard error and skipped).
    bool read() const;
    // Writes glow = on|off into the file, creating it and its folder. False (with the reason
    // on standard error) when it cannot; the file is then as it was.
    bool write(bool on) const;

    const std::string& file() const { return path; }

private:
    std::string path;
};
