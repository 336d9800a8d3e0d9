/*
 * Formats request and failure lines and appends them to one stdio stream, which open() can swap
 * while other threads write. Text from callers goes through loggable() first, and the lock is held
 * over both the write and the flush, so lines do not mix. A non-empty path marks the stream as the
 * log's own, which decides whether it is closed at a swap or at destruction.
 */
#include "board/http/RequestLog.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>

RequestLog::~RequestLog() {
    if (!path.empty() && out)
        std::fclose(out);
}

bool RequestLog::open(const std::string& file, std::string& error) {
    // Opened before the old stream is touched, so a failed open returns with the log still writing
    // where it did.
    std::FILE* f = std::fopen(file.c_str(), "a");
    if (!f) {
        error = "cannot open the log " + file + ": " + std::strerror(errno);
        return false;
    }
    std::lock_guard<std::mutex> hold(lock);
    if (!path.empty() && out)
        std::fclose(out);
    out = f;
    path = file;
    return true;
}

bool RequestLog::reopen(std::string& error) {
    if (path.empty())
        return true;
    return open(std::string(path), error);
}

std::string RequestLog::loggable(const std::string& text) {
    std::string out;
    for (unsigned char c : text) {
        // The backslash is escaped too, so a client's own text cannot pass for an escape made
        // here: a newline byte gives \x0a, while a typed \x0a gives \x5cx0a.
        if (c >= 0x20 && c < 0x7F && c != '\\') {
            out += static_cast<char>(c);
            continue;
        }
        // Backslash, x, two digits and the terminator: five bytes.
        char hex[5];
        std::snprintf(hex, sizeof hex, "\\x%02x", c);
        out += hex;
    }
    return out;
}

void RequestLog::line(const std::string& address, const std::string& method, const std::string& target,
                      int status, std::size_t bytes, double ms) {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t seconds = system_clock::to_time_t(now);
    const int millis = static_cast<int>(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char when[32];
    std::strftime(when, sizeof when, "%Y-%m-%dT%H:%M:%S", &utc);
    std::lock_guard<std::mutex> hold(lock);
    if (!out)
        return;
    std::fprintf(out, "%s.%03dZ %s %s %s %d %zu %.1f ms\n", when, millis, loggable(address).c_str(),
                 method.empty() ? "-" : loggable(method).c_str(),
                 target.empty() ? "-" : loggable(target).c_str(), status, bytes, ms);
    std::fflush(out);
}

void RequestLog::failure(const std::string& method, const std::string& target, const std::string& why) {
    std::lock_guard<std::mutex> hold(lock);
    if (!out)
        return;
    std::fprintf(out, "%s %s failed: %s\n", loggable(method).c_str(), loggable(target).c_str(),
                 loggable(why).c_str());
    std::fflush(out);
}
