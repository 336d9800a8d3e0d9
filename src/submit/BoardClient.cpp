#include "submit/BoardClient.h"

#include <curl/curl.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <mutex>

namespace {

constexpr std::size_t kLargestAnswer = 64 * 1024; // bytes; a board's JSON answer is a few dozen

struct Exchange {
    std::string body;
    long retryAfter = -1;
    bool tooLong = false;
    const std::atomic<bool>* stop = nullptr;
};

std::size_t keepBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto* exchange = static_cast<Exchange*>(user);
    const std::size_t bytes = size * count;
    if (exchange->body.size() + bytes > kLargestAnswer) {
        exchange->tooLong = true;
        return 0; // ends the transfer
    }
    exchange->body.append(data, bytes);
    return bytes;
}

std::size_t readHeader(char* data, std::size_t size, std::size_t count, void* user) {
    auto* exchange = static_cast<Exchange*>(user);
    const std::size_t bytes = size * count;
    std::string line(data, bytes);
    const std::string name = "retry-after:";
    if (line.size() > name.size()) {
        std::string head = line.substr(0, name.size());
        std::transform(head.begin(), head.end(), head.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        if (head == name) {
            const std::string value = line.substr(name.size());
            char* end = nullptr;
            const long seconds = std::strtol(value.c_str(), &end, 10);
            if (end != value.c_str() && seconds >= 0) exchange->retryAfter = seconds;
        }
    }
    return bytes;
}

int keepGoing(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    const auto* exchange = static_cast<Exchange*>(user);
    return exchange->stop && exchange->stop->load() ? 1 : 0;
}

// Only printable ASCII reaches the terminal from a board's text: it is someone else's.
std::string printable(const std::string& text) {
    std::string out;
    for (char c : text.substr(0, 300)) out += (c >= 0x20 && c < 0x7F) ? c : '?';
    return out;
}

void readAnswer(const Exchange& exchange, BoardAnswer& answer) {
    const nlohmann::json json = nlohmann::json::parse(exchange.body, nullptr, false);
    if (answer.status == 201 && json.is_object()) {
        answer.kind = BoardAnswer::Kind::Accepted;
        auto number = [&json](const char* key) {
            const auto it = json.find(key);
            return it != json.end() && it->is_number_unsigned() ? it->get<std::uint64_t>() : 0;
        };
        auto text = [&json](const char* key) {
            const auto it = json.find(key);
            if (it == json.end()) return std::string();
            return it->is_string() ? printable(it->get<std::string>()) : it->is_number() ? it->dump() : std::string();
        };
        answer.id = text("id");
        answer.mode = text("mode");
        answer.score = number("score");
        answer.frames = number("frames");
        answer.rank = number("rank");
        return;
    }
    answer.kind = BoardAnswer::Kind::Refused;
    // 403 has only ever meant another key's name, from boards that did not say so yet too.
    answer.aboutName = answer.status == 403 ||
                       (json.is_object() && json.contains("about") && json["about"] == "name");
    if (json.is_object() && json.contains("error") && json["error"].is_string())
        answer.error = printable(json["error"].get<std::string>());
    else if (answer.status == 201)
        answer.error = "the board's answer could not be read";
    else
        answer.error = "HTTP " + std::to_string(answer.status) + " without a board's answer";
}

} // namespace

BoardAnswer submitToBoard(const BoardRequest& request) {
    static std::once_flag started;
    std::call_once(started, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    BoardAnswer answer;
    CURL* curl = curl_easy_init();
    if (!curl) {
        answer.error = "cannot start an HTTP request";
        return answer;
    }
    std::string url = request.board;
    while (!url.empty() && url.back() == '/') url.pop_back();
    url += "/api/v1/replays";
    curl_slist* headers = nullptr;
    headers = curl_slist_append(headers, "Content-Type: application/octet-stream");
    headers = curl_slist_append(headers, ("Kavoryn-Name: " + request.name).c_str());
    std::string keyHeader = "Kavoryn-Key: " + request.key;
    headers = curl_slist_append(headers, keyHeader.c_str());
    std::fill(keyHeader.begin(), keyHeader.end(), '\0');
    headers = curl_slist_append(headers, "Expect:"); // no 100-continue round trip for a small body

    Exchange exchange;
    exchange.stop = request.stop;
    char errors[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    // Only the web's two schemes, and no redirects: the key goes to the address the player gave, nowhere else.
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L); // safe off the main thread
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_POST, 1L);
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, reinterpret_cast<const char*>(request.replay.data()));
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(request.replay.size()));
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, request.connectSeconds);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, request.totalSeconds);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "kavoryn");
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, keepBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &exchange);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, readHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &exchange);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, keepGoing);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &exchange);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errors);

    const CURLcode result = curl_easy_perform(curl);
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &answer.status);
    curl_easy_cleanup(curl);
    curl_slist_free_all(headers); // the key's header with it
    answer.retryAfter = exchange.retryAfter;
    if (result != CURLE_OK || answer.status == 0) {
        answer.kind = BoardAnswer::Kind::Unreachable;
        answer.status = 0;
        answer.error = exchange.tooLong ? "the board's answer was too long"
                       : errors[0]      ? printable(errors)
                                        : curl_easy_strerror(result);
        return answer;
    }
    readAnswer(exchange, answer);
    return answer;
}
