// BoardCommandLine: kavoryn-board's options, one table from which both the parser and --help
// come. Owned by the board's main; the result is a BoardConfig or a one-line mistake.
#pragma once

#include "board/BoardConfig.h"

#include <string>

struct BoardCommandLine {
    enum class Action { Serve, Help, Mistake };
    Action action = Action::Serve;
    BoardConfig config;
    std::string mistake;

    static BoardCommandLine parse(int argc, char** argv);
    static std::string usage();
};
