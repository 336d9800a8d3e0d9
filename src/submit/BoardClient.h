// BoardClient: hands one replay to a board (POST /api/v1/replays) with libcurl and reads the
// answer. Used by --submit and by the best submitter's thread; each call is independent and may
// run on any thread. The key goes only into its header: never into a message, a log or the URL.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

struct BoardAnswer {
    enum class Kind {
        Accepted,    // 201: verified and ranked
        Refused,     // the board answered with anything else
        Unreachable, // no answer: no connection, a timeout, a broken or oversize reply
    };
    Kind kind = Kind::Unreachable;
    long status = 0;        // the HTTP status; 0 without an answer
    std::string error;      // the board's "error", or what stopped the request; one line
    long retryAfter = -1;   // seconds the board asked to wait (409, 429, 503); -1 when it did not say
    bool aboutName = false; // Refused for the name (malformed, another key's), not for the game
    std::string id, mode;   // Accepted: the entry and its mode's name
    std::uint64_t score = 0, frames = 0, rank = 0;
};

struct BoardRequest {
    std::string board; // http:// or https:// address of the board, with or without a trailing /
    std::vector<std::uint8_t> replay; // the .kvr file's bytes
    std::string name;                 // checked by PlayerNameRule
    std::string key;                  // PlayerKey
    long connectSeconds = 10;         // to reach the board
    long totalSeconds = 120;          // for the whole exchange: the board verifies before it answers
    const std::atomic<bool>* stop =
        nullptr; // when set and it turns true, the request is abandoned (Unreachable)
};

BoardAnswer submitToBoard(const BoardRequest& request);
