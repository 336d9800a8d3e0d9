// runVerifyWorker: the `kavoryn-board verify-worker` program, a child of a board: reads replays
// from fd 3, verifies each headless and writes back its outcome, until the board closes the
// socket. Started only by VerifierChild; never listed in --help.
#pragma once

#include <string>

// Returns the process's exit status: 0 once the board closed the socket.
int runVerifyWorker(const std::string& gameData);
