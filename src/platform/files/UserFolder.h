// UserFolder: chooses the working folder before the game starts. The game reads images/ and
// sounds/ and writes its score files relative to the working folder; started in a folder that
// holds both (a source checkout's data/), it stays there. Otherwise it moves to the per-user
// folder ($XDG_DATA_HOME/kavoryn, by default ~/.local/share/kavoryn) and links the installed
// images/ and sounds/ into it (where folders cannot be links, Windows, the loaders read them where
// they lie: DataRoot). It never writes into the folder it was started from. Where to look is the
// system's own (UserFolderPosix.cpp, UserFolderWindows.cpp).
#pragma once

#include <filesystem>
#include <string>
#include <vector>

class UserFolder {
  public:
    // Where to look, all read from the process by fromEnvironment(); tests fill it themselves.
    struct Places {
        std::filesystem::path start;                  // the working folder at start
        std::vector<std::filesystem::path> installed; // data folders to try, in order
        std::string xdgDataHome; // $XDG_DATA_HOME (Windows: %LOCALAPPDATA%), may be empty
        std::string home;        // $HOME, or the password entry's home
    };
    static Places fromEnvironment();

    explicit UserFolder(Places places) : places(std::move(places)) {}

    // Decides and prepares the folder (creating it and its links when needed) without changing
    // the working folder. False, with a one-line reason, when no folder can be made ready; when
    // no installed data is found it still succeeds, staying at the start, and says so in note().
    bool prepare();
    // Makes folder() the working folder (and dataFolder() the loaders' data root). False with a
    // reason when that fails.
    bool enter();

    const std::filesystem::path& folder() const { return chosen; }
    // The installed data the loaders read where folders cannot be links; empty otherwise.
    const std::filesystem::path& dataFolder() const { return readFrom; }
    const std::string& error() const { return reason; }
    const std::string& note() const { return remark; } // a hint worth printing, or empty

    // True when path holds both images/ and sounds/ (folders, or links to folders).
    static bool holdsData(const std::filesystem::path& path);

  private:
    std::filesystem::path perUserFolder() const; // empty when no absolute home is known
    bool linkData(const std::filesystem::path& data);

    Places places;
    std::filesystem::path chosen;   // the folder to play in, after prepare()
    std::filesystem::path readFrom; // the installed data, when it is not linked into chosen
    std::string reason;             // why prepare() or enter() failed
    std::string remark;
};
