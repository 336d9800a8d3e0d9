// HttpRouter: which route answers a method and path. Owned by the server it is given to; filled
// before the server starts and only read afterwards, from any thread. A path some route knows
// under another method is answered 405 with Allow, never 404.
#pragma once

#include "board/net/HttpRequest.h"
#include "board/net/HttpResponse.h"

#include <functional>
#include <regex>
#include <string>
#include <vector>

class HttpRouter {
  public:
    using Handler = std::function<void(const HttpRequest&, HttpResponse&)>;
    // Runs once the headers are in and before the body is read: false means it has answered and
    // the body is never read (a sender over its rate costs the board no upload).
    using Admit = std::function<bool(const HttpRequest&, HttpResponse&)>;
    // Quick routes answer from memory or one query; slow ones may wait (a submission waits for
    // its verdict), so they run on threads of their own and never hold up a quick one.
    enum class Pool { Quick, Slow };

    struct Route {
        std::string method; // "GET" also answers HEAD
        std::regex pattern; // over the whole decoded path
        std::string label;  // names the route in metrics: never the path itself, which is the client's
        Handler handle;
        Admit admit; // may be empty
        Pool pool = Pool::Quick;
    };

    void get(const std::string& pattern, std::string label, Handler handle);
    void post(const std::string& pattern, std::string label, Handler handle, Admit admit, Pool pool);

    // The route for the request's method and path, with req.matches filled over req.path (so req
    // must not move afterwards); null when none, with `allow` listing the methods the path takes
    // ("" when no route knows it).
    const Route* find(HttpRequest& req, std::string& allow) const;

  private:
    std::vector<Route> routes;
};
