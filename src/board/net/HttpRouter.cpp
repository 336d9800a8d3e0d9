/*
 * Keeps the routes in the order they were added and tries them in that order, so where patterns
 * overlap the earlier route with the right method wins.
 */
#include "board/net/HttpRouter.h"

void HttpRouter::get(const std::string& pattern, std::string label, Handler handle) {
    routes.push_back({"GET", std::regex(pattern), std::move(label), std::move(handle), nullptr, Pool::Quick});
}

void HttpRouter::post(const std::string& pattern, std::string label, Handler handle, Admit admit, Pool pool) {
    routes.push_back(
        {"POST", std::regex(pattern), std::move(label), std::move(handle), std::move(admit), pool});
}

const HttpRouter::Route* HttpRouter::find(HttpRequest& req, std::string& allow) const {
    allow.clear();
    const std::string method = req.method == "HEAD" ? "GET" : req.method;
    for (const Route& r : routes) {
        std::smatch m;
        if (!std::regex_match(req.path, m, r.pattern))
            continue;
        if (r.method == method) {
            req.matches = std::move(m);
            return &r;
        }
        // Several patterns may match one path, so a method already listed is not added twice.
        if (allow.find(r.method) == std::string::npos)
            allow += (allow.empty() ? "" : ", ") + r.method;
    }
    // HEAD is looked up as GET above, so a path that takes GET takes both: "GET" becomes "GET,
    // HEAD".
    if (allow.find("GET") != std::string::npos)
        allow += ", HEAD";
    return nullptr;
}
