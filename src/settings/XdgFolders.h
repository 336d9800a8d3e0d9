// Where the player's own files go, by the XDG base directory rules: the settings under
// $XDG_CONFIG_HOME/kavoryn (~/.config/kavoryn), the board key and unsent submissions under
// $XDG_DATA_HOME/kavoryn (~/.local/share/kavoryn, the per-user folder). Free functions; a relative
// XDG variable is invalid by those rules and is ignored. On Windows both are %LOCALAPPDATA%\Kavoryn
// (XdgFoldersWindows.cpp).
#pragma once

#include <filesystem>
#include <string>

// Both empty when neither the variable nor an absolute home is known.
std::filesystem::path kavorynConfigFolder();
std::filesystem::path kavorynDataFolder();
