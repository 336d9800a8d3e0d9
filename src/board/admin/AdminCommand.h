// AdminCommand: the operator's commands, `kavoryn-board admin ...` and `kavoryn-board backup`,
// run on the same database as the boards serving it and taking effect on all of them (each
// change moves its board's version, which every board checks within 50 ms). Called by the
// board's main before it reads any serving option; every change is written to the audit table.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

class BoardStore;

namespace AdminCommand {

// True when the command line is one of these commands (its first word is admin or backup).
bool handles(int argc, char** argv);
// Runs it: 0 done, 1 refused or failed (the reason on err), 2 a mistaken command line.
int run(int argc, char** argv, std::FILE* out, std::FILE* err);
// The same on a store already open (tests): words are what follows `--db DB`.
int runOn(BoardStore& store, const std::vector<std::string>& words, std::FILE* out, std::FILE* err);
// The lines --help shows for them.
std::string usage();

} // namespace AdminCommand
