#include "board/http/UploadRoute.h"

#include "board/http/BoardClock.h"
#include "board/http/JsonReply.h"
#include "board/identity/KeyPrint.h"
#include "board/identity/NameRules.h"

#include <functional>

namespace {

void refuse(httplib::Response& res, int status, const std::string& message, int retryAfter = 0) {
    if (retryAfter > 0) res.set_header("Retry-After", std::to_string(retryAfter));
    JsonReply::error(res, status, message);
}

bool printableAscii(const std::string& key) {
    for (unsigned char c : key)
        if (c < 0x21 || c > 0x7E) return false;
    return true;
}

} // namespace

UploadRoute::UploadRoute(const BoardConfig& c, BoardStore& s, JobSignal* w)
    : config(c), store(s), worker(w), keyHash(c.keyHashMemoryKiB, c.keyHashPasses),
      perKey(c.keyBurst, c.keyRefillMs), perAddress(c.addressBurst, c.addressRefillMs) {}

void UploadRoute::handle(const httplib::Request& req, httplib::Response& res) {
    if (req.body.size() > BoardConfig::kMaxBody) return refuse(res, 413, "the replay is larger than 1 MiB");
    int wait = 0;
    if (!perAddress.allow(req.remote_addr, BoardClock::nowMs(), wait))
        return refuse(res, 429, "too many submissions from this address", wait);
    Upload upload;
    if (!read(req, res, upload)) return;
    // The limiter keys on a digest, so the key itself is not kept even in memory.
    if (!perKey.allow(std::to_string(std::hash<std::string>{}(upload.key)), BoardClock::nowMs(), wait))
        return refuse(res, 429, "too many submissions from this player", wait);
    if (const std::optional<std::string> ban = store.nameBan(upload.name))
        return refuse(res, 403, "this name is banned: " + *ban);
    if (const std::optional<std::string> ban = store.keyBan(upload.keyPrint))
        return refuse(res, 403, "this player's key is banned: " + *ban);
    std::int64_t playerId = 0;
    if (!identify(upload, res, playerId)) return;
    const Bytes bytes(req.body.begin(), req.body.end());
    const std::int64_t jobId = store.enqueue(playerId, upload.replay.mode, bytes, BoardClock::nowMs(), config.queueLimit);
    if (jobId == 0) return refuse(res, 503, "the verification queue is full", 30);
    if (worker) worker->wake();
    awaitVerdict(jobId, playerId, res);
}

bool UploadRoute::read(const httplib::Request& req, httplib::Response& res, Upload& upload) const {
    std::string reason;
    if (!req.has_header("Kavoryn-Name")) return refuse(res, 400, "the Kavoryn-Name header is missing"), false;
    if (!NameRules::accept(req.get_header_value("Kavoryn-Name"), upload.name, reason))
        return refuse(res, 400, reason), false;
    upload.key = req.get_header_value("Kavoryn-Key");
    if (upload.key.size() < KeyHash::kMinKey || upload.key.size() > KeyHash::kMaxKey || !printableAscii(upload.key))
        return refuse(res, 400, "the Kavoryn-Key header must hold 32 to 128 printable characters"), false;
    upload.keyPrint = KeyPrint::of(upload.key);
    const auto* data = reinterpret_cast<const std::uint8_t*>(req.body.data());
    if (!ReplayFile::decode(data, req.body.size(), upload.replay, reason)) return refuse(res, 400, reason), false;
    if (upload.replay.randomState != 1)
        return refuse(res, 422, "the session did not start from the program's start"), false;
    if (upload.replay.sessionFrames > BoardConfig::kMaxSessionFrames)
        return refuse(res, 422, "the session is longer than two hours of frames"), false;
    return true;
}

bool UploadRoute::identify(const Upload& upload, httplib::Response& res, std::int64_t& playerId) {
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (std::optional<PlayerRecord> held = store.findPlayer(upload.name)) {
            if (!keyHash.matches(upload.key, held->keySalt, held->keyHash))
                return refuse(res, 403, "this name belongs to another player"), false;
            playerId = held->id;
            // A player of a board older than key bans: the key just proved itself theirs.
            if (held->keyPrint.empty()) store.recordKeyPrint(playerId, upload.keyPrint);
            return true;
        }
        PlayerRecord fresh;
        fresh.name = upload.name;
        if (!KeyHash::newSalt(fresh.keySalt)) return refuse(res, 500, "no random source for a salt"), false;
        fresh.keyHash = keyHash.hash(upload.key, fresh.keySalt);
        fresh.firstUsed = BoardClock::nowMs();
        if (store.addPlayer(fresh)) {
            playerId = fresh.id;
            store.recordKeyPrint(playerId, upload.keyPrint);
            return true;
        }
        // Another request took the name between the look and the claim: look again.
    }
    return refuse(res, 503, "the name is being claimed; try again", 1), false;
}

void UploadRoute::awaitVerdict(std::int64_t jobId, std::int64_t playerId, httplib::Response& res) {
    const std::int64_t until = BoardClock::nowMs() + config.verifyWaitMs;
    for (;;) {
        const JobState state = store.jobState(jobId);
        if (state.status == JobStatus::Accepted) {
            JsonReply::send(res, 201,
                            {{"id", jobId}, {"mode", ReplayFile::modeName(state.mode)}, {"score", state.score},
                             {"frames", state.frames}, {"rank", store.rankOfBest(state.mode, playerId)}});
            return;
        }
        if (state.status == JobStatus::Refused) return refuse(res, 422, state.reason);
        const std::int64_t left = until - BoardClock::nowMs();
        // Still queued: it stays queued and will be verified, but this answer cannot wait longer.
        if (left <= 0) return refuse(res, 503, "the replay is queued but not verified yet", 30);
        if (worker) worker->waitForNews(std::min<std::int64_t>(left, 100));
        else BoardClock::sleepMs(std::min<std::int64_t>(left, 50));
    }
}
