// JsonReply: how every API answer is written, so errors always read {"error": "..."} with the
// status that goes with them. Player names pass through as JSON strings, never as markup.
#pragma once

#include "board/net/HttpRequest.h"
#include "board/net/HttpResponse.h"
#include <nlohmann/json.hpp>

#include <string>

namespace JsonReply {

inline void send(HttpResponse& res, int status, const nlohmann::json& body) {
    res.status = status;
    // replace: a byte that is not UTF-8 (only ever from a damaged row) cannot throw mid-answer.
    res.set_content(body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace), "application/json");
}

inline void error(HttpResponse& res, int status, const std::string& message) {
    send(res, status, nlohmann::json{{"error", message}});
}

} // namespace JsonReply
