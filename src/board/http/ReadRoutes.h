// ReadRoutes: the board's read-only API (boards, players, entries, replay downloads, health).
// Owned by BoardServer; called on the request threads. A board page is cached per mode, offset
// and limit, and dropped as soon as that mode's board version changes.
#pragma once

#include "board/store/BoardStore.h"

#include <httplib.h>

#include <map>
#include <mutex>
#include <tuple>

class ReadRoutes {
public:
    // store: owned by BoardServer. watchPages: the browser build is served, so the page may link
    // to /watch/{id}.
    ReadRoutes(BoardStore& store, bool watchPages) : store(store), watchPages(watchPages) {}

    void board(const httplib::Request& req, httplib::Response& res);
    void player(const httplib::Request& req, httplib::Response& res);
    void entry(const httplib::Request& req, httplib::Response& res);
    void replay(const httplib::Request& req, httplib::Response& res);
    void health(const httplib::Request& req, httplib::Response& res);

    static int modeFromName(const std::string& name); // -1 for no mode

private:
    struct CachedPage {
        std::int64_t version;
        std::string json;
    };
    std::string boardJson(int mode, int offset, int limit);

    BoardStore& store;
    bool watchPages;
    std::mutex cacheLock;
    std::map<std::tuple<int, int, int>, CachedPage> cache; // (mode, offset, limit)
    static constexpr std::size_t kCachedPages = 512;
};
