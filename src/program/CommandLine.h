// CommandLine: the program's options, read once by main before anything else starts. Each
// option is a row of one table (CommandLine.cpp), which both the parser and --help read, so a new
// option is one row, with the function that applies it, plus the field it sets.
#pragma once

#include <string>

class CommandLine {
  public:
    enum class Action {
        Play,    // no options: start the game
        Help,    // --help: print usage() and exit 0
        Version, // --version: print versionLine() and exit 0
        Replay,  // --replay FILE: watch a recorded game in the window
        Verify,  // --verify FILE: play a recorded game headless and check its result
        Submit,  // --submit FILE [--board URL] [--name NAME]: send a recorded game to a board
        Mistake, // anything else: print mistake and exit 2
    };

    static CommandLine parse(int argc, const char* const* argv);

    // The --help text, several lines, each ending in a newline.
    static std::string usage();
    // "kavoryn 1.2.3"
    static std::string versionLine();

    Action action = Action::Play;
    std::string mistake; // one line saying what was wrong, for Action::Mistake
    std::string file;    // the replay, for Action::Replay, Action::Verify and Action::Submit
    std::string board;   // --board URL, for Action::Submit; empty: the settings' board
    std::string name;    // --name NAME, for Action::Submit; empty: the settings' name
    enum class Glow { Setting, On, Off };
    Glow glow = Glow::Setting; // --glow for this run, else what the settings file says
};
