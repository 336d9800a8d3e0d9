/*
 * Builds the address a replay is posted to and turns an HTTP reply into a BoardAnswer.
 * readBoardAnswer chooses between accepted and refused from answer.status, which the caller sets
 * beforehand, together with the parsed body. Strings taken from the body pass through
 * printableBoardText on their way into the answer.
 */
#include "submit/BoardAnswers.h"

#include <nlohmann/json.hpp>

std::string replaysAddress(const std::string& board) {
    std::string url = board;
    while (!url.empty() && url.back() == '/')
        url.pop_back();
    return url + "/api/v1/replays";
}

// Only printable ASCII reaches the terminal from a board's text: it is someone else's.
std::string printableBoardText(const std::string& text) {
    std::string out;
    for (char c : text.substr(0, 300))
        out += (c >= 0x20 && c < 0x7F) ? c : '?';
    return out;
}

void readBoardAnswer(const std::string& body, BoardAnswer& answer) {
    // With exceptions off, a body that does not parse gives a value that is not an object, so it
    // ends as Refused.
    const nlohmann::json json = nlohmann::json::parse(body, nullptr, false);
    if (answer.status == 201 && json.is_object()) {
        answer.kind = BoardAnswer::Kind::Accepted;
        // A missing, negative or fractional value reads as 0.
        auto number = [&json](const char* key) {
            const auto it = json.find(key);
            return it != json.end() && it->is_number_unsigned() ? it->get<std::uint64_t>() : 0;
        };
        auto text = [&json](const char* key) {
            const auto it = json.find(key);
            if (it == json.end())
                return std::string();
            return it->is_string()   ? printableBoardText(it->get<std::string>())
                   : it->is_number() ? it->dump()
                                     : std::string();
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
    answer.aboutName =
        answer.status == 403 || (json.is_object() && json.contains("about") && json["about"] == "name");
    if (json.is_object() && json.contains("error") && json["error"].is_string())
        answer.error = printableBoardText(json["error"].get<std::string>());
    else if (answer.status == 201)
        answer.error = "the board's answer could not be read";
    else
        answer.error = "HTTP " + std::to_string(answer.status) + " without a board's answer";
}
