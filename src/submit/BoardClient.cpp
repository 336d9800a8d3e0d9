/*
 * Posts one replay to a board with libcurl and turns the outcome into a BoardAnswer. The callbacks
 * of one easy handle share an Exchange: keepBody gathers the reply, readHeader picks out
 * Retry-After and keepGoing polls the caller's stop flag. They run inside curl_easy_perform, on
 * the calling thread, so Exchange needs no lock. A failed transfer gives Unreachable, while a
 * whole reply goes to readBoardAnswer once answer.status is set.
 */
#include "submit/BoardClient.h"

#include "submit/BoardAnswers.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <mutex>

namespace {

struct Exchange {
    std::string body;
    long retryAfter = -1;
    bool tooLong = false;
    const std::atomic<bool>* stop = nullptr;
};

// The size is tested before the append, so body stays within kLargestAnswer: with 65,000 bytes
// held, a piece of 1,000 would pass 65,536, sets tooLong and makes the transfer fail.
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
    // libcurl's header data has no terminating zero, so it is copied before strtol reads it.
    std::string line(data, bytes);
    const std::string name = "retry-after:";
    if (line.size() > name.size()) {
        std::string head = line.substr(0, name.size());
        std::transform(head.begin(), head.end(), head.begin(),
                       [](unsigned char c) { return char(std::tolower(c)); });
        if (head == name) {
            const std::string value = line.substr(name.size());
            char* end = nullptr;
            const long seconds = std::strtol(value.c_str(), &end, 10);
            // "Retry-After: 30" gives 30. The date form has no leading digits, so end stays at the
            // start and retryAfter stays -1.
            if (end != value.c_str() && seconds >= 0)
                exchange->retryAfter = seconds;
        }
    }
    return bytes;
}

// A nonzero result makes libcurl abort the transfer, which then ends as Unreachable.
int keepGoing(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    const auto* exchange = static_cast<Exchange*>(user);
    return exchange->stop && exchange->stop->load() ? 1 : 0;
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
    const std::string url = replaysAddress(request.board);
    curl_slist* headers = nullptr;
    headers = curl_slist_append(headers, "Content-Type: application/octet-stream");
    headers = curl_slist_append(headers, ("Kavoryn-Name: " + request.name).c_str());
    std::string keyHeader = "Kavoryn-Key: " + request.key;
    headers = curl_slist_append(headers, keyHeader.c_str());
    // curl_slist_append copied the text, so this copy of the key can be zeroed now.
    std::fill(keyHeader.begin(), keyHeader.end(), '\0');
    headers = curl_slist_append(headers, "Expect:"); // no 100-continue round trip for a small body

    Exchange exchange;
    exchange.stop = request.stop;
    char errors[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    // Only the web's two schemes, and no redirects: the key goes to the address the player gave, nowhere
    // else.
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L); // safe off the main thread
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_POST, 1L);
    // libcurl keeps this pointer without copying, so request.replay must stay unchanged until the
    // transfer ends. The explicit size below lets the replay contain zero bytes.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, reinterpret_cast<const char*>(request.replay.data()));
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(request.replay.size()));
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, request.connectSeconds);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, request.totalSeconds);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "kavoryn");
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, keepBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &exchange);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, readHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &exchange);
    // Progress callbacks are off by default; without this, keepGoing would not run and stop would
    // have no effect.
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
        // The status line may have arrived before the failure, so a 201 whose body was cut short
        // is put back to 0.
        answer.status = 0;
        // tooLong comes first because libcurl itself would report just a failed write.
        answer.error = exchange.tooLong ? "the board's answer was too long"
                       : errors[0]      ? printableBoardText(errors)
                                        : curl_easy_strerror(result);
        return answer;
    }
    readBoardAnswer(exchange.body, answer);
    return answer;
}
