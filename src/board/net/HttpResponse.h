// HttpResponse: what a route answers, written by the route and sent by HttpConnection, which adds
// the headers every answer carries. Member names follow the ones the routes were first written
// against (status, body, set_header, set_content). Owned by the connection answering.
#pragma once

#include "board/net/HttpRequest.h"

#include <string>

class HttpResponse {
  public:
    int status = -1; // -1 until a route sets it: no route answered
    HttpRequest::Headers headers;
    std::string body;

    // Replaces any earlier value of the header.
    void set_header(const std::string& name, const std::string& value);
    bool has_header(const std::string& name) const { return headers.find(name) != headers.end(); }
    std::string get_header_value(const std::string& name) const;
    void set_content(std::string content, const std::string& contentType);
};
