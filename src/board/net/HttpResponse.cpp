/*
 * Fills in a route's answer; headers set here hold one value per name, whatever its case, because
 * setting one first erases those before it.
 */
#include "board/net/HttpResponse.h"

void HttpResponse::set_header(const std::string& name, const std::string& value) {
    headers.erase(name);
    headers.emplace(name, value);
}

std::string HttpResponse::get_header_value(const std::string& name) const {
    const auto found = headers.find(name);
    return found == headers.end() ? std::string() : found->second;
}

void HttpResponse::set_content(std::string content, const std::string& contentType) {
    body = std::move(content);
    set_header("Content-Type", contentType);
}
