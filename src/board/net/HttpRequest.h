// HttpRequest: one request as the routes see it, read whole by HttpConnection before a route
// runs. Its members keep the names the routes were first written against (method, path,
// matches, remote_addr...), so a route reads the same whichever server feeds it. Owned by the
// connection that read it; a route only reads it.
#pragma once

#include <map>
#include <regex>
#include <string>
#include <utility>

class HttpRequest {
  public:
    // Header names compare without case, as HTTP's do.
    struct NoCase {
        bool operator()(const std::string& a, const std::string& b) const;
    };
    using Headers = std::multimap<std::string, std::string, NoCase>;

    std::string method; // "GET", "POST"...
    std::string target; // as sent: path and query, still percent-encoded
    std::string path;   // decoded, without the query
    Headers headers;
    std::multimap<std::string, std::string> params; // the query's, decoded
    std::string body;
    std::string remote_addr; // the peer's address, without its port
    std::smatch matches;     // the route pattern's groups, over `path`

    bool has_header(const std::string& name) const { return headers.find(name) != headers.end(); }
    // The first value of the header, or "" when it is not there.
    std::string get_header_value(const std::string& name) const;
    bool has_param(const std::string& name) const { return params.find(name) != params.end(); }
    std::string get_param_value(const std::string& name) const;

    // Splits `target` into `path` and `params`; false when its percent-encoding is broken.
    bool parseTarget();
};
