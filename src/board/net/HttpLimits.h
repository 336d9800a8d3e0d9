// HttpLimits: every bound the HTTP layer holds a client to, so one client costs the board a
// little memory for a little while and never a thread. Part of BoardConfig, set by the command
// line; read-only once the server starts.
#pragma once

#include <cstddef>
#include <cstdint>

struct HttpLimits {
    int maxConnections = 2048;          // open at once in all; more are refused at accept
    int maxConnectionsPerAddress = 64;  // open at once from one address (a proxy in front: raise it)
    std::int64_t idleMs = 15000;        // a kept-alive (or new) connection waiting for its next request
    std::int64_t headerMs = 10000;      // from a request's first byte to the end of its headers
    std::int64_t bodyMs = 30000;        // from the end of the headers to the end of the body
    std::int64_t writeMs = 60000;       // to send one answer
    std::int64_t shutdownMs = 10000;    // SIGTERM: work in hand gets this long, then the board exits
    std::size_t maxHeaderBytes = 16384; // request line and headers together
    int maxHeaders = 64;                // header fields in one request
    std::size_t maxTarget = 4096;       // bytes in the request line's target
    std::size_t maxBody = 1u << 20;     // bytes in a body
    int ioThreads = 4;                  // threads reading and writing every connection
    int quickThreads = 4;               // threads running the read routes, shared out among the I/O threads
    int slowThreads = 96;               // threads running submissions (each may wait for its verdict)
};
