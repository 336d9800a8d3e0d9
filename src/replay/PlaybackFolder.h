// PlaybackFolder: a throw-away working folder for playing a recorded game back, holding links to
// the real images/ and sounds/ (where folders cannot be links, the loaders' data root names them), so
// whatever the replayed game writes (its score files) never touches the player's. Entered by the constructor,
// left and removed by the destructor.
#pragma once

#include <filesystem>
#include <string>

class PlaybackFolder {
  public:
    // dataFolder holds images/ and sounds/; empty means the working folder.
    explicit PlaybackFolder(const std::string& dataFolder = {});
    ~PlaybackFolder();
    PlaybackFolder(const PlaybackFolder&) = delete;
    PlaybackFolder& operator=(const PlaybackFolder&) = delete;

    // False with a one-line reason when the working folder holds no game data or no folder
    // could be made; the working folder is then unchanged.
    bool entered() const { return error.empty(); }
    const std::string& reason() const { return error; }

  private:
    std::filesystem::path previous, scratch;
    std::filesystem::path previousRoot; // the loaders' data root before, put back on leaving
    std::string error;
};
