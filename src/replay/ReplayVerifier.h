// ReplayVerifier: plays a recorded game back headless and says whether it does what its file
// claims; the one check behind both `kavoryn --verify` and the board. The game keeps global
// state (the installed kit, the generator, the working folder), so verifications run one at a
// time in a process: verify() holds a process-wide lock for the whole playback.
#pragma once

#include "replay/ReplayFile.h"

#include <cstdint>
#include <string>
#include <vector>

struct Verdict {
    enum class Kind { Matches, Differs, Unusable };
    Kind kind = Kind::Unusable;
    std::string reason;              // one line: what differs, or why the file cannot be used
    std::string line;                // "score N frames F hash H" when the game was run
    Mode mode = Mode::Evolved;       // from the file; the one played when it matches
    Mode playedMode = Mode::Evolved; // the mode the last game was played in, when startFrame is set
    std::uint32_t startFrame = 0;    // the frame in which that game's mode started; 0 when none did
    ReplayFile::Result result;       // what this program computed, when the game was run
    bool matches() const { return kind == Kind::Matches; }
};

class ReplayVerifier {
  public:
    // dataFolder holds the game's images/ and sounds/; empty means the working folder.
    explicit ReplayVerifier(std::string dataFolder = {}) : data(std::move(dataFolder)) {}

    // Plays the replay headless as fast as it goes, drawing only where the last frame can still
    // be seen (every frame when drawEveryFrame: the slow reference), in a throw-away folder.
    Verdict verify(const ReplayFile& replay, bool drawEveryFrame = false) const;
    // Reads the bytes first: a damaged file is Unusable with the reader's one-line reason.
    Verdict verifyBytes(const std::vector<std::uint8_t>& bytes) const;

    static std::string resultLine(const ReplayFile::Result& r);

  private:
    std::string data;
};
