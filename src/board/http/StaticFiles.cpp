/*
 * Turns a relative path and two request headers into a complete reply. answer() refuses a bad
 * path, gets the file's bytes from entry(), picks a body through chooseCoding() and coded(), then
 * compares that body's tag with If-None-Match. Files stay in memory by path and are read again
 * when the modification time or size differs. Entries are shared pointers, so a reply in progress
 * keeps its version while another thread puts in a newer one. The map and each entry's compressed
 * bodies have separate locks, so compressing one file does not block lookups of others.
 */
#include "board/http/StaticFiles.h"

#include <brotli/encode.h>
#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

struct Kind {
    const char* ending;
    const char* type;
    bool compressible; // text and WebAssembly shrink; PNG, Ogg and MP3 are compressed already
};

const Kind kKinds[] = {{".html", "text/html; charset=utf-8", true},
                       {".css", "text/css; charset=utf-8", true},
                       {".js", "text/javascript; charset=utf-8", true},
                       {".mjs", "text/javascript; charset=utf-8", true},
                       {".wasm", "application/wasm", true},
                       {".json", "application/json", true},
                       {".svg", "image/svg+xml", true},
                       {".ttf", "font/ttf", true},
                       {".wav", "audio/wav", true},
                       {".png", "image/png", false},
                       {".ogg", "audio/ogg", false},
                       {".mp3", "audio/mpeg", false},
                       {".kvr", "application/octet-stream", false}};

// Matches the end of the path, case and all: an ending such as .PNG finds no row, and null makes
// the file application/octet-stream, sent uncompressed.
const Kind* kindOf(const std::string& path) {
    for (const Kind& k : kKinds) {
        const std::string ending = k.ending;
        if (path.size() >= ending.size() &&
            path.compare(path.size() - ending.size(), ending.size(), ending) == 0)
            return &k;
    }
    return nullptr;
}

bool segmentChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_' || c == '-';
}

// FNV-1a, 64 bits: an entity tag needs only to change with the bytes, not to resist forgery.
std::string hashHex(const std::string& bytes) {
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (unsigned char c : bytes)
        h = (h ^ c) * 0x100000001b3ull;
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h));
    return hex;
}

std::string gzipped(const std::string& in) {
    z_stream z{};
    // 15 is the largest window, and adding 16 makes zlib write a gzip header and trailer instead
    // of its own; the 9s are the highest compression and memory levels.
    if (deflateInit2(&z, 9, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY) != Z_OK)
        return {};
    // deflateBound() is the worst case for this input, so one Z_FINISH call has room to end the
    // stream; any other result gives an empty string, which answer() takes as no coding.
    std::string out(deflateBound(&z, uLong(in.size())), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    z.avail_in = uInt(in.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    const int done = deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return done == Z_STREAM_END ? out : std::string();
}

std::string brotlied(const std::string& in) {
    // Zero means the input is too large for a bound. size goes in as the buffer's room and comes
    // back as the bytes written, hence the resize below.
    std::size_t size = BrotliEncoderMaxCompressedSize(in.size());
    if (size == 0)
        return {};
    std::string out(size, '\0');
    if (!BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, in.size(),
                               reinterpret_cast<const uint8_t*>(in.data()), &size,
                               reinterpret_cast<uint8_t*>(out.data())))
        return {};
    out.resize(size);
    return out;
}

std::string lower(std::string s) {
    for (char& c : s)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string trimmed(const std::string& s) {
    const auto first = s.find_first_not_of(" \t"), last = s.find_last_not_of(" \t");
    return first == std::string::npos ? std::string() : s.substr(first, last - first + 1);
}

// A year: what a file named for its content can be kept for, unchanged.
const char* const kForever = "public, max-age=31536000, immutable";
// Everything else is kept but asked after each time: a new build shows at the next load.
const char* const kRevalidate = "no-cache";

} // namespace

StaticFiles::StaticFiles(std::string dir, Headers extra)
    : folder(std::move(dir)), extraHeaders(std::move(extra)) {}

bool StaticFiles::safeRelative(const std::string& path) {
    if (path.empty() || path.size() > 200)
        return false;
    bool segmentStart = true;
    for (char c : path) {
        if (c == '/') {
            if (segmentStart)
                return false; // empty segment, or a leading slash
            segmentStart = true;
            continue;
        }
        // A segment may not begin with a dot, which shuts out ".." as well as hidden names; a/b..c
        // still passes, since its dots come later.
        if (!segmentChar(c) || (segmentStart && c == '.'))
            return false;
        segmentStart = false;
    }
    return !segmentStart;
}

bool StaticFiles::contentNamed(const std::string& relative) {
    const std::string name = relative.substr(relative.find_last_of('/') + 1);
    const auto extension = name.find_last_of('.');
    if (extension == std::string::npos || extension == 0)
        return false;
    // The digits must stand between two dots: ship.0123abcd4567ef89.png passes, while
    // ship.0123abcd4567ef89 has only one dot and does not. Capital A to F is not counted as a
    // digit, so such a name is revalidated.
    const auto before = name.find_last_of('.', extension - 1);
    if (before == std::string::npos)
        return false;
    const std::string digits = name.substr(before + 1, extension - before - 1);
    return digits.size() >= 16 && std::all_of(digits.begin(), digits.end(), [](char c) {
               return std::isdigit(static_cast<unsigned char>(c)) || (c >= 'a' && c <= 'f');
           });
}

// The higher q wins and a tie goes to Brotli: "gzip;q=0.8, br" gives br, "br;q=0.5, gzip" gives
// gzip. With "gzip, *;q=0" br takes the star's 0 and gzip is sent. An empty header leaves all
// three at -1 and gives no coding.
std::string StaticFiles::chooseCoding(const std::string& acceptEncoding) {
    double br = -1, gzip = -1, any = -1; // -1: not named
    std::stringstream list(acceptEncoding);
    std::string item;
    while (std::getline(list, item, ',')) {
        const auto semicolon = item.find(';');
        const std::string coding = lower(trimmed(item.substr(0, semicolon)));
        double q = 1;
        if (semicolon != std::string::npos) {
            const std::string param = lower(trimmed(item.substr(semicolon + 1)));
            if (param.rfind("q=", 0) == 0) {
                char* end = nullptr;
                q = std::strtod(param.c_str() + 2, &end);
                if (end == param.c_str() + 2)
                    q = 0; // a q nobody can read refuses, to be safe
            }
        }
        if (coding == "br")
            br = q;
        else if (coding == "gzip" || coding == "x-gzip")
            gzip = q;
        else if (coding == "*")
            any = q;
    }
    if (br < 0)
        br = any;
    if (gzip < 0)
        gzip = any;
    if (br > 0 && br >= gzip)
        return "br";
    if (gzip > 0)
        return "gzip";
    return "";
}

bool StaticFiles::matches(const std::string& ifNoneMatch, const std::string& etag) {
    // Drops the weak mark, so W/"abc" and "abc" are equal; a cache on the way may have weakened
    // the tag.
    auto opaque = [](std::string tag) {
        tag = trimmed(tag);
        if (tag.rfind("W/", 0) == 0)
            tag.erase(0, 2);
        return tag;
    };
    std::stringstream list(ifNoneMatch);
    std::string item;
    while (std::getline(list, item, ',')) {
        const std::string tag = opaque(item);
        if (tag == "*" || tag == opaque(etag))
            return true;
    }
    return false;
}

std::string StaticFiles::contentType(const std::string& relative) {
    const Kind* kind = kindOf(relative);
    return kind ? kind->type : "application/octet-stream";
}

std::shared_ptr<const StaticFiles::Entry> StaticFiles::entry(const std::string& relative) const {
    const std::filesystem::path path = std::filesystem::path(folder) / relative;
    std::error_code e;
    if (!std::filesystem::is_regular_file(path, e))
        return nullptr;
    const auto size = std::filesystem::file_size(path, e);
    if (e)
        return nullptr;
    const auto time = std::filesystem::last_write_time(path, e);
    if (e)
        return nullptr;
    const std::int64_t stamp =
        std::chrono::duration_cast<std::chrono::nanoseconds>(time.time_since_epoch()).count();
    {
        std::lock_guard<std::mutex> hold(lock);
        auto known = files.find(relative);
        if (known != files.end() && known->second->stamp == stamp && known->second->size == size)
            return known->second;
    }
    // Read outside the lock: a slow disk holds up only this request.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    // An empty file sets the fail bit on bytes, not on in, so it is still served, with an empty
    // body.
    if (!in)
        return nullptr;
    auto fresh = std::make_shared<Entry>();
    fresh->stamp = stamp;
    fresh->size = size;
    fresh->identity = bytes.str();
    fresh->tag = hashHex(fresh->identity);
    const Kind* kind = kindOf(relative);
    fresh->compressible = kind && kind->compressible;
    // Two threads may both have read the file; the later one replaces the map's entry, and the
    // earlier keeps its own through the shared pointer.
    std::lock_guard<std::mutex> hold(lock);
    files[relative] = fresh;
    return fresh;
}

const std::string& StaticFiles::coded(const Entry& e, const std::string& coding) const {
    std::lock_guard<std::mutex> hold(e.codingLock);
    std::string& body = coding == "br" ? e.brotli : e.gzip;
    // Runs under the entry's lock, so simultaneous first requests compress once and the rest wait.
    // A coder that failed leaves the string empty and is tried again at the next request.
    if (body.empty())
        body = coding == "br" ? brotlied(e.identity) : gzipped(e.identity);
    return body;
}

StaticFiles::Reply StaticFiles::answer(const Request& request) const {
    Reply reply;
    // An empty folder is turned away first, since joining a name to it would look in the working
    // directory.
    if (folder.empty() || !safeRelative(request.relative))
        return reply;
    const auto file = entry(request.relative);
    if (!file)
        return reply;

    std::string coding = file->compressible ? chooseCoding(request.acceptEncoding) : "";
    const std::string* body = &file->identity;
    if (!coding.empty()) {
        body = &coded(*file, coding);
        // A body the coding does not shrink (or a coder that failed) goes as it is.
        if (body->empty() || body->size() >= file->identity.size())
            coding.clear(), body = &file->identity;
    }
    // Each coding is a body of its own, so each has its own strong tag.
    const std::string etag = "\"" + file->tag + (coding.empty() ? "" : "-" + coding) + "\"";

    reply.headers = extraHeaders;
    reply.headers.emplace_back("ETag", etag);
    reply.headers.emplace_back("Cache-Control", contentNamed(request.relative) ? kForever : kRevalidate);
    // Sent even when the plain bytes go out, because another Accept-Encoding could get another
    // body for the same path.
    if (file->compressible)
        reply.headers.emplace_back("Vary", "Accept-Encoding");
    // The tag covers the coding, so a client holding the gzip body does not get a 304 when br is
    // chosen now. The 304 leaves before type, coding and body are added.
    if (!request.ifNoneMatch.empty() && matches(request.ifNoneMatch, etag)) {
        reply.status = 304;
        return reply;
    }
    reply.status = 200;
    reply.headers.emplace_back("Content-Type", contentType(request.relative));
    if (!coding.empty())
        reply.headers.emplace_back("Content-Encoding", coding);
    reply.body = *body;
    return reply;
}
