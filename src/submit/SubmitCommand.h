// kavoryn --submit FILE [--board URL] [--name NAME]: checks the replay here first, then hands it
// to the board and prints what the board made of it. Run by main, with no window and no game.
#pragma once

#include <string>

struct SubmitOptions {
    std::string file;  // the replay
    std::string board; // from --board; else the settings' board
    std::string name;  // from --name; else the settings' name
};

// The exit code: 0 accepted, 1 refused by the board, 2 a bad file, command line or setup (no
// board, no name, no key), 3 the board unreachable. One line on standard output for an accepted
// replay, one on standard error otherwise.
int submitCommand(const SubmitOptions& options);
