/*
 * Turns a request's raw target into the decoded path and query parameters the routes read, and
 * looks up headers and parameters by name. HttpRequest::parseTarget cuts the target at its
 * separators and hands each piece to decode, which gets its digits from hexValue. One broken
 * escape fails the whole parse, perhaps with path and some params already written, so neither may
 * be used after false.
 */
#include "board/net/HttpRequest.h"

#include <strings.h>

namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Percent-decoding; '+' is a space only in a query. False on a '%' not followed by two digits.
bool decode(const std::string& in, bool query, std::string& out) {
    out.clear();
    for (std::size_t i = 0; i < in.size(); ++i) {
        const char c = in[i];
        if (c == '%') {
            // Both digits must be there: in "a%4" the '%' is at 1, and 1 + 2 reaches the size, 3,
            // so it fails.
            if (i + 2 >= in.size())
                return false;
            const int hi = hexValue(in[i + 1]), lo = hexValue(in[i + 2]);
            if (hi < 0 || lo < 0)
                return false;
            // "%2F" gives 2 * 16 + 15 = 47, a '/'.
            out += static_cast<char>(hi * 16 + lo);
            i += 2;
        } else {
            // An escaped plus (%2B) took the branch above, so it stays a plus even in a query.
            out += query && c == '+' ? ' ' : c;
        }
    }
    return true;
}

} // namespace

bool HttpRequest::NoCase::operator()(const std::string& a, const std::string& b) const {
    return strcasecmp(a.c_str(), b.c_str()) < 0;
}

std::string HttpRequest::get_header_value(const std::string& name) const {
    const auto found = headers.find(name);
    return found == headers.end() ? std::string() : found->second;
}

std::string HttpRequest::get_param_value(const std::string& name) const {
    const auto found = params.find(name);
    return found == params.end() ? std::string() : found->second;
}

bool HttpRequest::parseTarget() {
    const std::size_t question = target.find('?');
    if (!decode(target.substr(0, question), false, path))
        return false;
    params.clear();
    if (question == std::string::npos)
        return true;
    const std::string query = target.substr(question + 1);
    std::size_t at = 0;
    // Splitting comes before decoding, so an escaped '&' or '=' stays part of its value. "a=1&&b"
    // gives a = "1" and b = "", the empty pair skipped.
    while (at <= query.size()) {
        std::size_t end = query.find('&', at);
        if (end == std::string::npos)
            end = query.size();
        const std::string pair = query.substr(at, end - at);
        if (!pair.empty()) {
            const std::size_t equals = pair.find('=');
            std::string name, value;
            if (!decode(pair.substr(0, equals), true, name))
                return false;
            if (equals != std::string::npos && !decode(pair.substr(equals + 1), true, value))
                return false;
            params.emplace(std::move(name), std::move(value));
        }
        at = end + 1;
    }
    return true;
}
