// RequestLog: one line per answered request (UTC time, client address, method, path, status,
// body bytes, milliseconds), to a file the operator names or to standard output. Never a header
// or a body, so never a key. Owned by BoardServer; safe from any thread. reopen() is for SIGHUP:
// after the file was rotated away, the log goes on in a new file of the same name.
#pragma once

#include <cstdio>
#include <mutex>
#include <string>

class RequestLog {
  public:
    // Writes to `to` (not owned; null: nowhere).
    explicit RequestLog(std::FILE* to) : out(to) {}
    ~RequestLog();

    // Appends to `path`, made when missing; false with the reason when it cannot be opened.
    bool open(const std::string& path, std::string& error);
    // Opens the file's name again (the old file was moved away); a stream the log did not open
    // stays as it is. False with the reason, the old file kept, when it cannot.
    bool reopen(std::string& error);

    void line(const std::string& address, const std::string& method, const std::string& path, int status,
              std::size_t bytes, double ms);
    // Why a request failed, on a line of its own beside the request's: "METHOD PATH failed: WHY".
    void failure(const std::string& method, const std::string& path, const std::string& why);

    // Anything outside printable ASCII as \xNN: what a client sends cannot forge or break a line.
    static std::string loggable(const std::string& text);

  private:
    std::mutex lock;
    std::FILE* out;
    std::string path; // set once the log opened a file of its own
};
