/*
 * Turns the command line into a BoardConfig, or into a request for help or a one-line mistake. One
 * table, options(), drives both BoardCommandLine::parse and BoardCommandLine::usage: each row has
 * its name, help text and a function that checks the value and stores it. The small makers above
 * the table build those functions for fields that share a form, such as a bounded count or a
 * deadline in seconds. Parsing stops at the first mistake, so the config may be half filled then.
 */
#include "board/program/BoardCommandLine.h"

#include <cstdlib>
#include <functional>

namespace {

// One row of the table. A null argument marks a flag that takes no value, and parse returns before
// calling apply for it, so apply may be empty there.
struct Option {
    const char* name;
    const char* argument; // null for a flag
    const char* help;
    std::function<bool(BoardConfig&, const std::string&)> apply; // false: the value is wrong
};

// Takes plain digits only: no sign, space or unit. `out` is written even when the value is out of
// range, so callers use it only after true.
bool number(const std::string& text, long long least, long long most, long long& out) {
    // Twelve digits stay far inside a long long, so atoll cannot overflow.
    if (text.empty() || text.size() > 12)
        return false;
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    out = std::atoll(text.c_str());
    return out >= least && out <= most;
}

bool splitHostPort(const std::string& text, std::string& host, int& port) {
    // The last colon parts host from port, since an IPv6 host has colons of its own: "[::1]:8080"
    // splits into "[::1]" and 8080, and the brackets come off below.
    const std::size_t colon = text.rfind(':');
    long long n = 0;
    // A missing host or port is refused, while port 0 is allowed and leaves the choice to the
    // system. host and port are written only after this check, so a bad value leaves both as they
    // were.
    if (colon == std::string::npos || colon == 0 || !number(text.substr(colon + 1), 0, 65535, n))
        return false;
    host = text.substr(0, colon);
    if (host.size() > 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    port = static_cast<int>(n);
    return true;
}

bool hostPort(BoardConfig& c, const std::string& text) {
    return splitHostPort(text, c.host, c.port);
}

bool metricsAddress(BoardConfig& c, const std::string& text) {
    if (text == "off") {
        // Outside the 0 to 65535 that splitHostPort accepts, so "off" cannot be mistaken for a
        // real port.
        c.metricsPort = -1;
        return true;
    }
    return splitHostPort(text, c.metricsHost, c.metricsPort);
}

// A limit of the HTTP layer, whole and within bounds.
std::function<bool(BoardConfig&, const std::string&)> limit(int HttpLimits::*field, long long least,
                                                            long long most) {
    // The field and bounds are captured by value, because the function outlives this call inside
    // the table. The cast to int relies on each row giving a `most` that fits an int.
    return [field, least, most](BoardConfig& c, const std::string& v) {
        long long n = 0;
        if (!number(v, least, most, n))
            return false;
        c.http.*field = static_cast<int>(n);
        return true;
    };
}

// A deadline given in whole seconds, kept in ms.
std::function<bool(BoardConfig&, const std::string&)> seconds(std::int64_t HttpLimits::*field,
                                                              long long most) {
    return [field, most](BoardConfig& c, const std::string& v) {
        long long n = 0;
        if (!number(v, 1, most, n))
            return false;
        // "15" is stored as 15000. The least is 1, so no deadline can be switched off with 0.
        c.http.*field = n * 1000;
        return true;
    };
}

std::function<bool(BoardConfig&, const std::string&)> count(int BoardConfig::*field, long long least,
                                                            long long most) {
    // As limit() does, but for fields of BoardConfig itself rather than of its http part.
    return [field, least, most](BoardConfig& c, const std::string& v) {
        long long n = 0;
        if (!number(v, least, most, n))
            return false;
        c.*field = static_cast<int>(n);
        return true;
    };
}

const std::vector<Option>& options() {
    // Built on the first call and kept, so parse may hold pointers to its rows. Rows appear in the
    // help in this order. The defaults quoted in the help are plain text: changing one in
    // HttpLimits means changing it here too.
    static const std::vector<Option> table = {
        {"--listen", "HOST:PORT", "address to serve on (default 127.0.0.1:8080)", hostPort},
        {"--db", "DB", "a SQLite file, or a postgresql:// URL (required)",
         [](BoardConfig& c, const std::string& v) {
             c.db = v;
             return !v.empty();
         }},
        {"--game-data", "DIR",
         "the game's data folder, with images/ and sounds/ (default: the installed data)",
         [](BoardConfig& c, const std::string& v) {
             c.gameData = v;
             return !v.empty();
         }},
        {"--web-root", "DIR",
         "the browser build to serve at /play and /watch/ID (default: the installed one, else the build "
         "tree's)",
         [](BoardConfig& c, const std::string& v) {
             c.webRoot = v;
             return !v.empty();
         }},
        {"--page-dir", "DIR",
         "the board's own page files (default: the installed ones, else the source tree's)",
         [](BoardConfig& c, const std::string& v) {
             c.pageDir = v;
             return !v.empty();
         }},
        {"--verifiers", "N", "verifier processes this board starts, 0 to 256 (default: the cores it may use)",
         count(&BoardConfig::verifyWorkers, 0, 256)},
        {"--queue-limit", "N", "replays waiting for verification before 503 (default 64)",
         count(&BoardConfig::queueLimit, 0, 100000)},
        {"--threads", "N",
         "threads running submissions, each waiting for its verdict (default 96); reads have their own",
         limit(&HttpLimits::slowThreads, 1, 4096)},
        {"--max-connections", "N", "client connections open at once (default 2048)",
         limit(&HttpLimits::maxConnections, 1, 1000000)},
        {"--max-connections-per-address", "N",
         "connections open at once from one address (default 64; raise it behind a proxy)",
         limit(&HttpLimits::maxConnectionsPerAddress, 1, 1000000)},
        {"--max-headers", "N", "header fields in one request (default 64)",
         limit(&HttpLimits::maxHeaders, 1, 10000)},
        {"--idle-timeout", "S", "seconds a connection may wait idle for its next request (default 15)",
         seconds(&HttpLimits::idleMs, 3600)},
        {"--header-timeout", "S",
         "seconds from a request's first byte to the end of its headers (default 10)",
         seconds(&HttpLimits::headerMs, 3600)},
        {"--body-timeout", "S", "seconds from the end of the headers to the end of the body (default 30)",
         seconds(&HttpLimits::bodyMs, 3600)},
        {"--key-hash-budget", "MIB",
         "memory the key hashes may use at once: how many run together (default 128)",
         [](BoardConfig& c, const std::string& v) {
             long long n = 0;
             // The most is 2^20 = 1048576 MiB, which fits the 32-bit field.
             if (!number(v, 1, 1u << 20, n))
                 return false;
             c.keyHashBudgetMiB = static_cast<std::uint32_t>(n);
             return true;
         }},
        {"--metrics-listen", "HOST:PORT", "where /metrics is served, or off (default 127.0.0.1:9464)",
         metricsAddress},
        {"--log", "FILE", "append the request log to FILE, reopened on SIGHUP (default: standard output)",
         [](BoardConfig& c, const std::string& v) {
             c.logFile = v;
             return !v.empty();
         }},
        {"--key-burst", "N", "submissions one key may send at once (default 6)",
         count(&BoardConfig::keyBurst, 1, 100000)},
        {"--address-burst", "N", "submissions one address may send at once (default 30)",
         count(&BoardConfig::addressBurst, 1, 100000)},
        {"--help", nullptr, "show this help and exit", nullptr},
    };
    return table;
}

} // namespace

BoardCommandLine BoardCommandLine::parse(int argc, char** argv) {
    BoardCommandLine line;
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        const Option* found = nullptr;
        // Names must match whole: "--db=x" is an unknown option, as the value has to be the next
        // word.
        for (const Option& o : options())
            if (word == o.name)
                found = &o;
        if (!found) {
            line.action = Action::Mistake;
            line.mistake = "unknown option '" + word + "'";
            return line;
        }
        // Help ends the parse at once, before the check for --db, so it works on its own. A
        // mistake in an earlier word is still reported instead.
        if (!found->argument) {
            line.action = Action::Help;
            return line;
        }
        // The count is tested first, so argv is not read past its last word. The next word is
        // taken as the value whatever it looks like, even if it starts with dashes. An option
        // given twice keeps the later value.
        if (i + 1 >= argc || !found->apply(line.config, argv[i + 1])) {
            line.action = Action::Mistake;
            // The message names the form expected, not what was wrong: "--threads 0" gives
            // "--threads needs N".
            line.mistake = std::string(found->name) + " needs " + found->argument;
            return line;
        }
        ++i;
    }
    if (line.config.db.empty()) {
        line.action = Action::Mistake;
        line.mistake = "--db DB is required";
    }
    return line;
}

std::string BoardCommandLine::usage() {
    std::string text =
        "Usage: kavoryn-board --db DB [options]\n"
        "Serves the Kavoryn leaderboard: every score on it is a replay the board verified itself.\n\n";
    for (const Option& o : options()) {
        std::string left = std::string("  ") + o.name + (o.argument ? std::string(" ") + o.argument : "");
        // Pads to a column of 26, or two spaces past a longer name: "  --db DB" is 9 long and
        // becomes 26, while "  --max-connections-per-address N" is 33 and becomes 35, pushing its
        // help to the right.
        left.resize(std::max<std::size_t>(left.size() + 2, 26), ' ');
        text += left + o.help + "\n";
    }
    return text;
}
