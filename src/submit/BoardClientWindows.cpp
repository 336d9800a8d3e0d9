/*
 * Posts one replay to a board through WinHTTP's blocking calls and turns the outcome into a
 * BoardAnswer. The address is split into host, port and path, then a session, a connection and a
 * request are opened in that order, each needing the one before. When the caller gives a stop
 * flag, a watcher thread polls it and closes the request to end a waiting call; the closing mutex
 * and its two flags settle which side closes the handle. A fully read reply goes to
 * readBoardAnswer, and other endings give Unreachable.
 */
#include "submit/BoardClient.h"

#include "submit/BoardAnswers.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>

// windows.h first: winhttp.h needs its types.
#include <windows.h>

#include <winhttp.h>

// Debian has no libcurl for MinGW; WinHTTP is Windows' own client, with the system's TLS and
// certificate store, and nothing to ship beside the exe.
namespace {

// Owns one WinHTTP handle and closes it on every way out; h must be set to null if something else
// has already closed it.
struct Handle {
    HINTERNET h = nullptr;
    ~Handle() {
        if (h)
            WinHttpCloseHandle(h);
    }
};

std::wstring widened(const std::string& text) {
    // MultiByteToWideChar treats a length of 0 as an error, so empty text is answered here. The
    // first call below measures, the second converts.
    if (text.empty())
        return {};
    const int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0);
    std::wstring out(std::size_t(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), out.data(), n);
    return out;
}

// Reads the thread's last error, so it must run right after the call that failed, before another
// API call can replace it.
std::string failure(const char* what) {
    const DWORD code = GetLastError();
    if (code == ERROR_WINHTTP_TIMEOUT)
        return std::string(what) + ": the board did not answer in time";
    if (code == ERROR_WINHTTP_OPERATION_CANCELLED)
        return "abandoned";
    if (code == ERROR_WINHTTP_CANNOT_CONNECT)
        return std::string(what) + ": cannot connect to the board";
    if (code == ERROR_WINHTTP_NAME_NOT_RESOLVED)
        return std::string(what) + ": the board's name is unknown";
    if (code == ERROR_WINHTTP_SECURE_FAILURE)
        return std::string(what) + ": the board's certificate is not trusted";
    return std::string(what) + " failed (Windows error " + std::to_string(code) + ")";
}

// The Retry-After header in whole seconds, -1 when absent or not a number.
long retryAfterOf(HINTERNET request) {
    wchar_t value[32];
    // The size is in bytes, not characters. A value that does not fit makes the query fail and
    // reads as -1, as does a date, which has no leading digits.
    DWORD size = sizeof value;
    if (!WinHttpQueryHeaders(request, WINHTTP_QUERY_RETRY_AFTER, WINHTTP_HEADER_NAME_BY_INDEX, value, &size,
                             WINHTTP_NO_HEADER_INDEX))
        return -1;
    wchar_t* end = nullptr;
    const long seconds = std::wcstol(value, &end, 10);
    return end != value && seconds >= 0 ? seconds : -1;
}

} // namespace

BoardAnswer submitToBoard(const BoardRequest& request) {
    BoardAnswer answer;
    const std::wstring url = widened(replaysAddress(request.board));
    URL_COMPONENTS parts{};
    parts.dwStructSize = sizeof parts;
    // A length of -1 with a null pointer asks WinHttpCrackUrl to point into url instead of
    // copying. The parts are therefore not zero-terminated, and url must outlive them; host and
    // path below are copies made by length.
    parts.dwHostNameLength = DWORD(-1);
    parts.dwUrlPathLength = DWORD(-1);
    parts.dwExtraInfoLength = DWORD(-1);
    // Only the web's two schemes.
    if (!WinHttpCrackUrl(url.c_str(), DWORD(url.size()), 0, &parts) ||
        (parts.nScheme != INTERNET_SCHEME_HTTP && parts.nScheme != INTERNET_SCHEME_HTTPS)) {
        answer.error = "the board's address is not an http:// or https:// address";
        return answer;
    }
    const std::wstring host(parts.lpszHostName, parts.dwHostNameLength);
    std::wstring path(parts.lpszUrlPath, parts.dwUrlPathLength);
    if (parts.lpszExtraInfo)
        path.append(parts.lpszExtraInfo, parts.dwExtraInfoLength);

    // Destroyed in reverse order, so the request closes before its connection and the connection
    // before its session.
    Handle session, connection, post;
    session.h = WinHttpOpen(L"kavoryn", WINHTTP_ACCESS_TYPE_AUTOMATIC_PROXY, WINHTTP_NO_PROXY_NAME,
                            WINHTTP_NO_PROXY_BYPASS, 0);
    if (!session.h) {
        answer.error = failure("starting an HTTP request");
        return answer;
    }
    // At least one second, because WinHTTP takes a timeout of 0 as no limit; 10 seconds becomes
    // 10,000 ms.
    const int connectMs = int(std::max(1L, request.connectSeconds) * 1000);
    const int totalMs = int(std::max(1L, request.totalSeconds) * 1000);
    WinHttpSetTimeouts(session.h, connectMs, connectMs, totalMs, totalMs);
    connection.h = WinHttpConnect(session.h, host.c_str(), parts.nPort, 0);
    // After a failed connect nothing more is opened, so failure() below still finds the connect's
    // error.
    post.h = connection.h
                 ? WinHttpOpenRequest(connection.h, L"POST", path.c_str(), nullptr, WINHTTP_NO_REFERER,
                                      WINHTTP_DEFAULT_ACCEPT_TYPES,
                                      parts.nScheme == INTERNET_SCHEME_HTTPS ? WINHTTP_FLAG_SECURE : 0)
                 : nullptr;
    if (!post.h) {
        answer.error = failure("starting an HTTP request");
        return answer;
    }
    // No redirects: the key goes to the address the player gave, nowhere else.
    DWORD redirects = WINHTTP_OPTION_REDIRECT_POLICY_NEVER;
    WinHttpSetOption(post.h, WINHTTP_OPTION_REDIRECT_POLICY, &redirects, sizeof redirects);

    std::wstring headers = L"Content-Type: application/octet-stream\r\nKavoryn-Name: " +
                           widened(request.name) + L"\r\nKavoryn-Key: " + widened(request.key) + L"\r\n";
    // Abandoned when asked: closing the request from another thread ends the call waiting on it.
    std::mutex closing;
    // finished means the calling thread is done with post.h; closed means the watcher has closed
    // it, so Handle must not close it again.
    bool finished = false, closed = false; // under closing
    std::thread watcher;
    if (request.stop) {
        watcher = std::thread([&] {
            while (true) {
                {
                    // The lock covers both the test and the close, so the watcher cannot close the
                    // handle once finished is set. It is released before the sleep, which lets the
                    // calling thread in to set finished.
                    std::lock_guard<std::mutex> lock(closing);
                    if (finished)
                        return;
                    if (request.stop->load()) {
                        WinHttpCloseHandle(post.h);
                        closed = true;
                        return;
                    }
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        });
    }
    // The headers and the whole replay go out in the first call; the second waits for the board's
    // reply headers. Either failing leaves sent false, and the reads below are skipped.
    const bool sent = WinHttpSendRequest(post.h, headers.c_str(), DWORD(headers.size()),
                                         const_cast<std::uint8_t*>(request.replay.data()),
                                         DWORD(request.replay.size()), DWORD(request.replay.size()), 0) &&
                      WinHttpReceiveResponse(post.h, nullptr);
    std::fill(headers.begin(), headers.end(), L'\0');
    std::string body;
    bool tooLong = false;
    DWORD status = 0, size = sizeof status;
    // WINHTTP_QUERY_FLAG_NUMBER stores the status as a DWORD instead of text.
    bool read =
        sent && WinHttpQueryHeaders(post.h, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                                    WINHTTP_HEADER_NAME_BY_INDEX, &status, &size, WINHTTP_NO_HEADER_INDEX);
    if (read)
        answer.retryAfter = retryAfterOf(post.h);
    while (read) {
        char chunk[4096];
        DWORD got = 0;
        if (!WinHttpReadData(post.h, chunk, sizeof chunk, &got)) {
            read = false;
            break;
        }
        // A successful read of 0 bytes marks the end of the body.
        if (got == 0)
            break;
        if (body.size() + got > kLargestAnswer) {
            tooLong = true;
            read = false;
            break;
        }
        body.append(chunk, got);
    }
    // Worked out before the lock and the join, whose own system calls could replace the last error
    // that failure() reads.
    const std::string why = read ? "" : tooLong ? "the board's answer was too long" : failure("the request");
    {
        std::lock_guard<std::mutex> lock(closing);
        finished = true;
    }
    if (watcher.joinable())
        watcher.join();
    // The watcher has been joined, so closed can be read without the lock. Nulling the handle
    // stops Handle's destructor from closing it a second time.
    if (closed)
        post.h = nullptr;
    if (!read || status == 0) {
        answer.kind = BoardAnswer::Kind::Unreachable;
        answer.status = 0;
        answer.error = why;
        return answer;
    }
    answer.status = long(status);
    readBoardAnswer(body, answer);
    return answer;
}
