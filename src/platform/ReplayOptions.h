// ReplayOptions: the replay half of the command line. `--replay FILE` watches a recorded game in
// the window, `--verify FILE` plays it headless and checks its result; without either the game
// is played (and recorded). Parsed by main before anything opens.
#pragma once

#include <string>

class ReplayOptions {
public:
    enum class Action { Play, Replay, Verify };

    // Takes the replay options out of args; false with a one-line reason for a misuse (no FILE,
    // both options, one given twice). Arguments that are not the replay options are left alone
    // and counted in `others`.
    bool parse(int argc, const char* const* argv, std::string& error);

    // The lines --help shows for these options.
    static const char* helpText();

    Action action = Action::Play;
    std::string file;
    int others = 0; // arguments that were not these options
};
