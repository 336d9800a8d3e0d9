// StaticFiles: the answer to a GET for one file of a folder, as browsers and caches want it: a
// strong ETag per body, 304 for a body the client holds, long caching for names that carry their
// content's hash and revalidation for the rest, gzip or Brotli for text and WebAssembly. Pure of
// any HTTP library: a path and the request's headers in, a status, headers and body out.
// Owned by PageRoutes, one per folder; answer() may be called from any request thread.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

class StaticFiles {
  public:
    using Headers = std::vector<std::pair<std::string, std::string>>;

    struct Request {
        std::string relative;       // the file under the folder; checked here, never trusted
        std::string ifNoneMatch;    // the If-None-Match header, "" when absent
        std::string acceptEncoding; // the Accept-Encoding header, "" when absent
    };
    struct Reply {
        int status = 404; // 200, 304, or 404 (no such file, or a name refused)
        Headers headers;  // everything but Content-Length; none for a 404
        std::string body; // the body as sent (compressed when Content-Encoding says so)
    };

    // folder: where the files are; extraHeaders go on every 200 and 304 (the folder's policy:
    // content security, cross-origin isolation).
    StaticFiles(std::string folder, Headers extraHeaders);

    Reply answer(const Request& request) const;

    // A name whose last stem part is 16 or more hex digits (images/ship.0123abcd4567ef89.png):
    // the build names a file so only when the digits are its content's hash, so it never changes.
    static bool contentNamed(const std::string& relative);
    // The coding to send a compressible body in, from an Accept-Encoding header: "br", "gzip",
    // or "" for none; q=0 refuses a coding, and "*" stands for any not named.
    static std::string chooseCoding(const std::string& acceptEncoding);
    // Whether If-None-Match holds an entity tag (weak comparison, as the header asks), or "*".
    static bool matches(const std::string& ifNoneMatch, const std::string& etag);
    static std::string contentType(const std::string& relative);
    // A relative path whose every segment is letters, digits, '.', '_' or '-', never starting
    // with '.': nothing climbs out of the folder or reaches a hidden file.
    static bool safeRelative(const std::string& path);

  private:
    // One version of a file, compressed once per coding when first asked for.
    struct Entry {
        std::int64_t stamp = 0; // the file's modification time when read (ns)
        std::uint64_t size = 0; // bytes on disk when read
        std::string identity;   // the file's bytes
        std::string tag;        // the identity body's hash, hex; codings add a suffix
        bool compressible = false;
        mutable std::mutex codingLock;    // guards the two below
        mutable std::string gzip, brotli; // "" until made
    };

    std::shared_ptr<const Entry> entry(const std::string& relative) const;
    const std::string& coded(const Entry& e, const std::string& coding) const;

    std::string folder;
    Headers extraHeaders;
    mutable std::mutex lock;                                           // guards files
    mutable std::map<std::string, std::shared_ptr<const Entry>> files; // relative path -> latest version read
};
