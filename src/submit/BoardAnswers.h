// BoardAnswers: what both board clients (libcurl's, WinHTTP's) share: the address a replay is
// posted to, and the board's answer read into a BoardAnswer. A board's text is someone else's:
// only printable ASCII of it reaches the player.
#pragma once

#include "submit/BoardClient.h"

#include <cstddef>
#include <string>

constexpr std::size_t kLargestAnswer = 64 * 1024; // bytes; a board's JSON answer is a few dozen

// board with its trailing slashes dropped, and "/api/v1/replays".
std::string replaysAddress(const std::string& board);
// At most 300 characters of text, anything but printable ASCII as '?'.
std::string printableBoardText(const std::string& text);
// Accepted (a 201 with a JSON object) with its numbers, else Refused with the board's "error" or
// what was wrong with the answer. status is already set.
void readBoardAnswer(const std::string& body, BoardAnswer& answer);
