// PlayerKey: the player's secret for the boards, 64 hex digits from the system's random source,
// made the first time anything is submitted and kept in board.key in the per-user folder, readable
// by the player alone (mode 0600). It proves that a name is the player's; it is never printed,
// logged or written anywhere else. The board keeps only a slow hash of it.
#pragma once

#include <filesystem>
#include <string>

class PlayerKey {
  public:
    // kavorynDataFolder()/board.key; empty when no folder is known.
    static std::filesystem::path defaultPath();

    // The key kept at path, made first when there is none. Made whole or not at all: the digits go
    // to a private file of their own, flushed, then linked to the key's name, which fails if
    // another run made it meanwhile (that key is then read and used). False, with a one-line
    // reason that never quotes the file's contents, when no key can be had or the file holds no key.
    static bool loadOrCreate(const std::filesystem::path& path, std::string& key, std::string& reason);

    static constexpr std::size_t kDigits = 64;
};
