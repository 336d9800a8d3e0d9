/*
 * Works out one inclusive span, from and to, and then cuts the body down to it in place. Until the
 * span is known only Accept-Ranges has been set, so an early return for a header that cannot be
 * used leaves status and body as they were.
 */
#include "board/net/ByteRanges.h"

#include <cstdint>

namespace {

// Digits only, no sign, no overflow.
bool wholeNumber(const std::string& text, std::uint64_t& out) {
    // Eighteen digits stay below 10^18, which fits 64 bits, so the sum below cannot wrap.
    if (text.empty() || text.size() > 18)
        return false;
    out = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        out = out * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return true;
}

std::string trimmed(const std::string& s) {
    const std::size_t a = s.find_first_not_of(" \t"), b = s.find_last_not_of(" \t");
    return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

} // namespace

void ByteRanges::apply(const HttpRequest& req, HttpResponse& res) {
    if (res.status != 200)
        return;
    res.set_header("Accept-Ranges", "bytes");
    const std::string header = req.get_header_value("Range");
    if (header.compare(0, 6, "bytes=") != 0)
        return;
    const std::string wanted = trimmed(header.substr(6));
    // Several ranges: the whole file, once.
    if (wanted.find(',') != std::string::npos)
        return;
    const std::size_t dash = wanted.find('-');
    if (dash == std::string::npos)
        return;
    const std::string first = trimmed(wanted.substr(0, dash)), last = trimmed(wanted.substr(dash + 1));
    const std::uint64_t size = res.body.size();
    std::uint64_t from = 0, to = 0;
    if (first.empty()) {
        std::uint64_t suffix = 0;
        if (!wholeNumber(last, suffix))
            return;
        if (suffix == 0)
            from = size; // nothing to send: unsatisfiable below
        else
            from = suffix >= size ? 0 : size - suffix;
        to = size == 0 ? 0 : size - 1;
    } else {
        if (!wholeNumber(first, from))
            return;
        if (last.empty())
            to = size == 0 ? 0 : size - 1;
        else if (!wholeNumber(last, to) || to < from)
            return;
        // An end past the body is cut back: "900-5000" of 1000 bytes becomes 900-999.
        if (to >= size)
            to = size == 0 ? 0 : size - 1;
    }
    // An empty body always ends here, since from is at least 0 and size is 0.
    if (from >= size) {
        res.status = 416;
        res.set_header("Content-Range", "bytes */" + std::to_string(size));
        res.body.clear();
        return;
    }
    res.status = 206;
    res.set_header("Content-Range",
                   "bytes " + std::to_string(from) + "-" + std::to_string(to) + "/" + std::to_string(size));
    res.body = res.body.substr(from, to - from + 1);
}
