// ReadRoutes: the board's read-only API (boards, players, entries, replay downloads, health).
// Owned by BoardServer; called on the request threads. A board page is cached per mode, offset
// and limit, and dropped as soon as this process changes the board, or within kVersionAgeMs of
// another process sharing the database changing it.
#pragma once

#include "board/http/RankIndex.h"
#include "board/store/BoardStore.h"
#include "mode/Mode.h"

#include "board/net/HttpRequest.h"
#include "board/net/HttpResponse.h"

#include <map>
#include <memory>
#include <mutex>
#include <tuple>

class ReadRoutes {
  public:
    // store: owned by BoardServer. watchPages: the browser build is served, so the page may link
    // to /watch/{id}.
    ReadRoutes(BoardStore& store, bool watchPages) : store(store), watchPages(watchPages), ranks(store) {}

    void board(const HttpRequest& req, HttpResponse& res);
    void player(const HttpRequest& req, HttpResponse& res);
    void entry(const HttpRequest& req, HttpResponse& res);
    void replay(const HttpRequest& req, HttpResponse& res);
    void health(const HttpRequest& req, HttpResponse& res);

  private:
    struct CachedPage {
        std::int64_t version;
        std::uint64_t localChanges;
        std::shared_ptr<const std::string> json;
    };
    std::shared_ptr<const std::string> boardJson(Mode mode, int offset, int limit);
    // The mode's board version, read from the database at most every kVersionAgeMs.
    std::int64_t currentVersion(Mode mode);

    BoardStore& store;
    bool watchPages;
    RankIndex ranks;
    std::mutex cacheLock;
    std::map<std::tuple<int, int, int>, CachedPage> cache; // (modeNumber, offset, limit)
    std::int64_t versions[kModeCount] = {-1, -1, -1};      // last read from the database, by modeNumber
    std::int64_t versionsReadAt[kModeCount] = {};          // steady ms when read
    static constexpr std::size_t kCachedPages = 512;
    static constexpr std::int64_t kVersionAgeMs = 50;
};
