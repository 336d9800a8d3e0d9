/*
 * Answers the read-only API: pages of a board, a player's bests, one entry, its replay, and
 * health. Board pages go through two caches guarded by cacheLock: each mode's version, believed
 * for kVersionAgeMs, and the finished JSON text, reused only while its version and local change
 * count still match. A player's ranks come from RankIndex, given that same remembered version. The
 * lock is released before each database call, so a slow query does not hold up answers from the
 * cache.
 */
#include "board/http/ReadRoutes.h"

#include "board/http/JsonReply.h"
#include "board/identity/NameKey.h"
#include "naming/PlayerNameRule.h"
#include "replay/ReplayFile.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <chrono>
#include <cstdlib>

namespace {

using nlohmann::json;

json entryJson(const EntryRecord& e) {
    return {{"id", e.id},       {"name", e.name},     {"mode", modeName(static_cast<Mode>(e.mode))},
            {"score", e.score}, {"frames", e.frames}, {"submitted", e.submitted}};
}

// A whole non-negative decimal number within [0, most]; anything else is false.
bool wholeNumber(const std::string& text, long long most, long long& out) {
    // Eighteen digits always fit in a signed 64-bit integer, so strtoll cannot overflow. Leading
    // zeros count towards the length: "007" is 7, but nineteen zeros are refused.
    if (text.empty() || text.size() > 18)
        return false;
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    // out is written even when the number exceeds most, so it means something only when the result
    // is true.
    out = std::strtoll(text.c_str(), nullptr, 10);
    return out <= most;
}

// Malformed text, 0 and overlong numbers get the same 404 as an absent entry. On false the answer
// is already written and the caller just returns.
bool idFrom(const HttpRequest& req, HttpResponse& res, std::int64_t& id) {
    long long value = 0;
    if (!wholeNumber(req.matches[1], 999999999999999999LL, value) || value == 0) {
        JsonReply::error(res, 404, "no such entry");
        return false;
    }
    id = value;
    return true;
}

} // namespace

void ReadRoutes::board(const HttpRequest& req, HttpResponse& res) {
    const std::optional<Mode> mode = modeFromName(req.matches[1]);
    if (!mode)
        return JsonReply::error(res, 404, "no such mode (evolved, deadline or waves)");
    long long offset = 0, limit = 100;
    // The cap of 1000000000 also keeps the later cast to int in range.
    if (req.has_param("offset") && !wholeNumber(req.get_param_value("offset"), 1000000000LL, offset))
        return JsonReply::error(res, 400, "offset must be a whole number");
    // wholeNumber refuses 101 and the second test refuses 0; a missing limit stays 100.
    if (req.has_param("limit") && (!wholeNumber(req.get_param_value("limit"), 100, limit) || limit < 1))
        return JsonReply::error(res, 400, "limit must be a whole number from 1 to 100");
    res.status = 200;
    res.set_content(*boardJson(*mode, static_cast<int>(offset), static_cast<int>(limit)), "application/json");
}

std::int64_t ReadRoutes::currentVersion(Mode which) {
    const int mode = modeNumber(which);
    // The steady clock keeps the age right when the wall clock is set.
    const std::int64_t now = std::chrono::duration_cast<std::chrono::milliseconds>(
                                 std::chrono::steady_clock::now().time_since_epoch())
                                 .count();
    {
        std::lock_guard<std::mutex> hold(cacheLock);
        // A negative version means none has been read yet; then every caller arriving meanwhile
        // asks the database itself.
        if (versions[mode] >= 0 && now - versionsReadAt[mode] < kVersionAgeMs)
            return versions[mode];
        // One thread asks the database; the others keep the version it is replacing meanwhile.
        if (versions[mode] >= 0)
            versionsReadAt[mode] = now;
    }
    const std::int64_t version = store.boardVersion(mode);
    std::lock_guard<std::mutex> hold(cacheLock);
    versions[mode] = version;
    // Stamped with the time taken before the query, so a slow query shortens the version's life
    // rather than stretching it.
    versionsReadAt[mode] = now;
    return version;
}

std::shared_ptr<const std::string> ReadRoutes::boardJson(Mode mode, int offset, int limit) {
    // Read before the version: a change landing in between leaves the page marked stale.
    const std::uint64_t local = store.localChanges();
    const std::int64_t version = currentVersion(mode);
    const auto key = std::make_tuple(modeNumber(mode), offset, limit);
    {
        // Both marks must match. The version may be a remembered one that misses a change just
        // made by this process; localChanges catches that at once.
        std::lock_guard<std::mutex> hold(cacheLock);
        auto found = cache.find(key);
        if (found != cache.end() && found->second.version == version && found->second.localChanges == local)
            return found->second.json;
    }
    // Built outside the lock, so two threads missing the same page may both build it, and the
    // later one's text stays in the cache.
    const BoardSlice slice = store.board(modeNumber(mode), offset, limit);
    json entries = json::array();
    for (const RankedEntry& r : slice.entries) {
        json e = entryJson(r.entry);
        e["rank"] = r.rank;
        // The mode is named once for the whole page, so its entries drop it.
        e.erase("mode");
        entries.push_back(std::move(e));
    }
    auto text = std::make_shared<const std::string>(
        json{{"mode", modeName(mode)}, {"total", slice.total}, {"entries", entries}}.dump(
            -1, ' ', false, json::error_handler_t::replace));
    // Callers hold the text by shared_ptr, so clearing the cache does not pull it from under an
    // answer being sent.
    std::lock_guard<std::mutex> hold(cacheLock);
    if (cache.size() >= kCachedPages)
        cache.clear(); // deep pages come and go; the top ones refill at once
    cache[key] = {version, local, text};
    return text;
}

void ReadRoutes::player(const HttpRequest& req, HttpResponse& res) {
    std::string name, reason;
    if (!PlayerNameRule::accept(req.matches[1], name, reason))
        return JsonReply::error(res, 404, "no such player");
    // Any of a name's lookalikes finds its player; the answer names the player as it is shown.
    const std::string key = NameKey::of(name).key;
    // A record that is not owned is answered as if there were no such player.
    const std::optional<PlayerRecord> player = store.findPlayer(key);
    if (!player || !player->owned)
        return JsonReply::error(res, 404, "no such player");
    name = player->name;
    const std::vector<RankedEntry> bests = store.playerBests(key);
    json modes = json::object();
    for (const RankedEntry& b : bests) {
        json e = entryJson(b.entry);
        const Mode mode = static_cast<Mode>(b.entry.mode);
        // The rank is the key's place in the mode's order: with two keys ahead of it, the search
        // stops at index 2 and the rank is 3. Modes without a best are left out of the answer.
        e["rank"] = ranks.rank(mode, {b.entry.score, b.entry.id}, currentVersion(mode));
        modes[modeName(mode)] = std::move(e);
    }
    JsonReply::send(res, 200, {{"name", name}, {"bests", modes}});
}

void ReadRoutes::entry(const HttpRequest& req, HttpResponse& res) {
    std::int64_t id = 0;
    if (!idFrom(req, res, id))
        return;
    const std::optional<EntryRecord> e = store.entry(id);
    if (!e)
        return JsonReply::error(res, 404, "no such entry");
    JsonReply::send(res, 200, entryJson(*e));
}

void ReadRoutes::replay(const HttpRequest& req, HttpResponse& res) {
    std::int64_t id = 0;
    if (!idFrom(req, res, id))
        return;
    const std::optional<Bytes> bytes = store.replayBytes(id);
    if (!bytes)
        return JsonReply::error(res, 404, "no such entry");
    res.status = 200;
    // The file name is made of the id alone: nothing a player wrote reaches the header.
    res.set_header("Content-Disposition", "attachment; filename=\"kavoryn-" + std::to_string(id) + ".kvr\"");
    res.set_content(std::string(bytes->begin(), bytes->end()), "application/octet-stream");
}

void ReadRoutes::health(const HttpRequest&, HttpResponse& res) {
    try {
        // Asks the store directly, its result unused: currentVersion() could answer from memory
        // while the database is down.
        store.boardVersion(modeNumber(Mode::Evolved));
        JsonReply::send(res, 200, {{"status", "ok"}, {"watch", watchPages}});
    } catch (const StoreError&) {
        JsonReply::error(res, 503, "the database does not answer");
    }
}
