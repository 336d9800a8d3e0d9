/*
 * Takes a submission from its headers to a verdict in steps, each of which writes its own refusal
 * and tells its caller to stop. admit() checks size and rates; handleAdmitted() then has read()
 * decode the request, looks up bans, lets queue() store the job for the name's holder or a new
 * claim, wakes the worker and polls the store in awaitVerdict(). That wait ends at a verdict, at
 * the configured limit or at the time stopWaiting() sets. Limiters, key hasher and that time are
 * shared by the request threads, while each Upload belongs to one call.
 */
#include "board/http/UploadRoute.h"

#include "board/http/BoardClock.h"
#include "board/http/JsonReply.h"
#include "board/identity/KeyPrint.h"
#include "board/identity/NameKey.h"
#include "naming/PlayerNameRule.h"

#include <cstdlib>
#include <functional>
#include <thread>

namespace {

// Writes the whole answer; a retryAfter of 0 leaves the Retry-After header out. Callers write
// "return refuse(...), false" to answer and stop in one statement.
void refuse(HttpResponse& res, int status, const std::string& message, int retryAfter = 0) {
    if (retryAfter > 0)
        res.set_header("Retry-After", std::to_string(retryAfter));
    JsonReply::error(res, status, message);
}

// Refused for its name, not for the game: a game kept by the player can be sent under another.
void refuseName(HttpResponse& res, int status, const std::string& message, int retryAfter = 0) {
    if (retryAfter > 0)
        res.set_header("Retry-After", std::to_string(retryAfter));
    JsonReply::send(res, status, nlohmann::json{{"error", message}, {"about", "name"}});
}

// Space counts as unprintable here, as the range begins at 0x21; an empty key passes, so callers
// check the length as well.
bool printableAscii(const std::string& key) {
    for (unsigned char c : key)
        if (c < 0x21 || c > 0x7E)
            return false;
    return true;
}

} // namespace

UploadRoute::UploadRoute(const BoardConfig& c, BoardStore& s, JobSignal* w)
    : config(c), store(s), worker(w), keyHash(c.keyHashMemoryKiB, c.keyHashPasses,
                                              KeyHash::concurrentFor(c.keyHashMemoryKiB, c.keyHashBudgetMiB,
                                                                     std::thread::hardware_concurrency())),
      perKey(c.keyBurst, c.keyRefillMs), perAddress(c.addressBurst, c.addressRefillMs) {}

bool UploadRoute::admit(const HttpRequest& req, HttpResponse& res) {
    // Before the body is read only the announced length can tell; a caller holding the whole
    // request is checked by the real size too. Ten or more characters are refused without being
    // parsed.
    const std::string announced = req.get_header_value("Content-Length");
    if (req.body.size() > BoardConfig::kMaxBody ||
        (!announced.empty() &&
         (announced.size() > 9 || std::strtoull(announced.c_str(), nullptr, 10) > BoardConfig::kMaxBody)))
        return refuse(res, 413, "the replay is larger than 1 MiB"), false;
    int wait = 0;
    if (!perAddress.allow(req.remote_addr, BoardClock::nowMs(), wait))
        return refuse(res, 429, "too many submissions from this address", wait), false;
    // A malformed key is refused once the body is in, with the other header checks.
    const std::string key = req.get_header_value("Kavoryn-Key");
    if (key.size() < KeyHash::kMinKey || key.size() > KeyHash::kMaxKey || !printableAscii(key))
        return true;
    // The limiter keys on a digest, so the key itself is not kept even in memory.
    if (!perKey.allow(std::to_string(std::hash<std::string>{}(key)), BoardClock::nowMs(), wait))
        return refuse(res, 429, "too many submissions from this player", wait), false;
    return true;
}

// Waiting threads read this time on each pass, so it also shortens waits already begun.
void UploadRoute::stopWaiting(std::int64_t graceMs) {
    waitsEndAt = BoardClock::nowMs() + graceMs;
}

void UploadRoute::handleAdmitted(const HttpRequest& req, HttpResponse& res) {
    // curl -F sends a form; the replay is the body itself. Said plainly, not as a damaged file.
    if (req.get_header_value("Content-Type").rfind("multipart/form-data", 0) == 0)
        return refuse(res, 400,
                      "send the replay as the request's body (curl --data-binary @FILE), not as a form");
    Upload upload;
    if (!read(req, res, upload))
        return;
    // Bans need the name and key forms made by read(), and come before queue() spends a hash on
    // the key. A banned name is reported ahead of a banned key.
    if (const std::optional<std::string> ban = store.nameBan(upload.nameKey))
        return refuse(res, 403, "this name is banned: " + *ban);
    if (const std::optional<std::string> ban = store.keyBan(upload.keyPrint))
        return refuse(res, 403, "this player's key is banned: " + *ban);
    std::int64_t playerId = 0;
    const std::int64_t jobId = queue(upload, Bytes(req.body.begin(), req.body.end()), res, playerId);
    if (jobId == 0)
        return;
    // The job is in the store by now, so a worker woken here can find it.
    if (worker)
        worker->wake();
    awaitVerdict(jobId, playerId, res);
}

bool UploadRoute::read(const HttpRequest& req, HttpResponse& res, Upload& upload) const {
    std::string reason;
    if (!req.has_header("Kavoryn-Name"))
        return refuseName(res, 400, "the Kavoryn-Name header is missing"), false;
    if (!PlayerNameRule::accept(req.get_header_value("Kavoryn-Name"), upload.name, reason))
        return refuseName(res, 400, reason), false;
    NameKey::Forms forms = NameKey::of(upload.name);
    upload.name = std::move(forms.shown);
    upload.nameKey = std::move(forms.key);
    upload.key = req.get_header_value("Kavoryn-Key");
    // admit() lets a malformed key through without an answer, so the refusal has to be here.
    if (upload.key.size() < KeyHash::kMinKey || upload.key.size() > KeyHash::kMaxKey ||
        !printableAscii(upload.key))
        return refuse(res, 400, "the Kavoryn-Key header must hold 32 to 128 printable characters"), false;
    upload.keyPrint = KeyPrint::of(upload.key);
    const auto* data = reinterpret_cast<const std::uint8_t*>(req.body.data());
    if (!ReplayFile::decode(data, req.body.size(), upload.replay, reason))
        return refuse(res, 400, reason), false;
    // A file that cannot be decoded gets 400 above; one that reads well but holds a session the
    // board does not take gets 422.
    if (upload.replay.randomState != 1)
        return refuse(res, 422, "the session did not start from the program's start"), false;
    if (upload.replay.sessionFrames > BoardConfig::kMaxSessionFrames)
        return refuse(res, 422, "the session is longer than two hours of frames"), false;
    return true;
}

std::int64_t UploadRoute::queue(const Upload& upload, const Bytes& bytes, HttpResponse& res,
                                std::int64_t& playerId) {
    // A second look when a claim took the name, or let it go, between the look and the queueing.
    for (int attempt = 0; attempt < 2; ++attempt) {
        std::int64_t jobId = 0;
        if (std::optional<PlayerRecord> held = store.findPlayer(upload.nameKey)) {
            if (!keyHash.matches(upload.key, held->keySalt, held->keyHash)) {
                if (held->owned)
                    return refuseName(res, 403, "this name belongs to another player"), 0;
                // Not owned yet: the other game may be refused, and the name free again.
                return refuseName(res, 409, "another player's first game under this name is being verified",
                                  30),
                       0;
            }
            playerId = held->id;
            // A player of a board older than key bans: the key just proved itself theirs.
            if (held->keyPrint.empty())
                store.recordKeyPrint(playerId, upload.keyPrint);
            jobId = store.enqueue(held->id, modeNumber(upload.replay.mode), bytes, BoardClock::nowMs(),
                                  config.queueLimit);
        } else {
            PlayerRecord claim;
            if (!newClaim(upload, claim))
                return refuse(res, 500, "no random source for a salt"), 0;
            // The time newClaim() took is passed on, so claim and job share one clock reading. The
            // player id is read only after the call, since newClaim() does not fill it.
            jobId = store.enqueueClaim(claim, modeNumber(upload.replay.mode), bytes, claim.firstUsed,
                                       config.queueLimit);
            playerId = claim.id;
            if (jobId > 0)
                store.recordKeyPrint(playerId, upload.keyPrint);
        }
        // 0 means a full queue, and kNameLetGo sends the loop round to look the name up again; any
        // other value is returned as the job's id. After two such rounds the client gets a 503.
        if (jobId == 0)
            return refuse(res, 503, "the verification queue is full", 30), 0;
        if (jobId != BoardStore::kNameLetGo)
            return jobId;
    }
    return refuse(res, 503, "the name is being claimed; try again", 1), 0;
}

bool UploadRoute::newClaim(const Upload& upload, PlayerRecord& claim) {
    claim.name = upload.name;
    claim.nameKey = upload.nameKey;
    if (!KeyHash::newSalt(claim.keySalt))
        return false;
    claim.keyHash = keyHash.hash(upload.key, claim.keySalt);
    claim.firstUsed = BoardClock::nowMs();
    return true;
}

void UploadRoute::awaitVerdict(std::int64_t jobId, std::int64_t playerId, HttpResponse& res) {
    const std::int64_t until = BoardClock::nowMs() + config.verifyWaitMs;
    for (;;) {
        // Looked up before the deadline is tested, so a verdict that is already there is sent even
        // when no time is left.
        const JobState state = store.jobState(jobId);
        if (state.status == JobStatus::Accepted) {
            JsonReply::send(res, 201,
                            {{"id", jobId},
                             {"mode", modeName(static_cast<Mode>(state.mode))},
                             {"score", state.score},
                             {"frames", state.frames},
                             {"rank", store.rankOfBest(state.mode, playerId)}});
            return;
        }
        if (state.status == JobStatus::Refused)
            return refuse(res, 422, state.reason);
        // Whichever end comes first: with 8000 ms of the configured wait left, stopWaiting(2000)
        // cuts it to 2000. Until that call waitsEndAt is INT64_MAX and changes nothing.
        const std::int64_t left = std::min(until, waitsEndAt.load()) - BoardClock::nowMs();
        // Still queued: it stays queued and will be verified, but this answer cannot wait longer.
        if (left <= 0)
            return refuse(res, 503, "the replay is queued but not verified yet", 30);
        // Short waits bring the loop back to the store and to waitsEndAt even if no news comes.
        if (worker)
            worker->waitForNews(std::min<std::int64_t>(left, 100));
        else
            BoardClock::sleepMs(std::min<std::int64_t>(left, 50));
    }
}
