/*
 * Adds up requests and verifications in memory and prints them as one page of text. request and
 * verification each update a counter and a histogram under the same lock, and text holds that lock
 * for the whole page, so a count and its histogram agree in what is printed. The gauges are not
 * kept here: they arrive with the call and are printed as given.
 */
#include "board/metrics/BoardMetrics.h"

#include <cstdio>

namespace {

const std::vector<double> kRequestBounds = {0.001, 0.005, 0.01, 0.025, 0.05, 0.1, 0.25,
                                            0.5,   1,     2.5,  5,     10,   30,  120};
const std::vector<double> kVerifyBounds = {0.1, 0.25, 0.5, 1, 2, 5, 10, 30, 60, 120};

// Six significant digits, without trailing zeros: 0.005 stays "0.005" and 120 stays "120", while a
// sum of 1234567.8 becomes "1.23457e+06".
std::string number(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", v);
    return text;
}

std::string routeName(const std::string& route) {
    return route.empty() ? "none" : route;
}

void header(std::string& out, const char* name, const char* type, const char* help) {
    out += std::string("# HELP ") + name + " " + help + "\n# TYPE " + name + " " + type + "\n";
}

} // namespace

BoardMetrics::BoardMetrics() : verifySeconds(kVerifyBounds) {}

// Counts the value in the first bound that is not below it, bounds included: with the request
// bounds, 0.03 s goes to 0.05, and exactly 0.05 does too. A value above the last bound raises only
// total and sum, and so shows up in the +Inf bucket alone.
void BoardMetrics::Histogram::add(double value) {
    for (std::size_t i = 0; i < bounds.size(); ++i)
        if (value <= bounds[i]) {
            ++counts[i];
            break;
        }
    ++total;
    sum += value;
}

void BoardMetrics::Histogram::write(std::string& out, const std::string& name,
                                    const std::string& labels) const {
    const std::string prefix = labels.empty() ? "" : labels + ",";
    std::uint64_t below = 0;
    for (std::size_t i = 0; i < bounds.size(); ++i) {
        // The format wants each bucket to include the smaller ones, so the separate counts are
        // added up on the way: 2, 0, 1 is written as 2, 2, 3. This relies on ascending bounds.
        below += counts[i];
        out +=
            name + "_bucket{" + prefix + "le=\"" + number(bounds[i]) + "\"} " + std::to_string(below) + "\n";
    }
    out += name + "_bucket{" + prefix + "le=\"+Inf\"} " + std::to_string(total) + "\n";
    const std::string braces = labels.empty() ? "" : "{" + labels + "}";
    out += name + "_sum" + braces + " " + number(sum) + "\n";
    out += name + "_count" + braces + " " + std::to_string(total) + "\n";
}

void BoardMetrics::request(const std::string& route, int status, double ms) {
    std::lock_guard<std::mutex> hold(lock);
    const std::string name = routeName(route);
    ++requests[{name, status}];
    // Looked up first so that the histogram and its copy of the bounds are built only for a
    // route's first request.
    auto found = latency.find(name);
    if (found == latency.end())
        found = latency.emplace(name, Histogram(kRequestBounds)).first;
    found->second.add(ms / 1000.0);
}

void BoardMetrics::verification(bool accepted, double seconds) {
    std::lock_guard<std::mutex> hold(lock);
    ++verifications[accepted ? 1 : 0];
    verifySeconds.add(seconds);
}

std::string BoardMetrics::text(const Gauges& now) const {
    std::lock_guard<std::mutex> hold(lock);
    std::string out;
    header(out, "kavoryn_board_requests_total", "counter", "Requests answered, by route and status.");
    for (const auto& r : requests)
        out += "kavoryn_board_requests_total{route=\"" + r.first.first + "\",status=\"" +
               std::to_string(r.first.second) + "\"} " + std::to_string(r.second) + "\n";
    header(out, "kavoryn_board_rate_limited_total", "counter",
           "Requests refused 429 for sending too fast, by route.");
    // Taken from the request counts rather than counted apart, so the two series cannot disagree.
    // A route without a 429 gets no line.
    std::map<std::string, std::uint64_t> limited;
    for (const auto& r : requests)
        if (r.first.second == 429)
            limited[r.first.first] += r.second;
    for (const auto& l : limited)
        out +=
            "kavoryn_board_rate_limited_total{route=\"" + l.first + "\"} " + std::to_string(l.second) + "\n";
    header(out, "kavoryn_board_request_seconds", "histogram",
           "From a request's first byte to its answer, by route.");
    for (const auto& l : latency)
        l.second.write(out, "kavoryn_board_request_seconds", "route=\"" + l.first + "\"");
    header(out, "kavoryn_board_verifications_total", "counter",
           "Replays verified by this process, by result.");
    out +=
        "kavoryn_board_verifications_total{result=\"accepted\"} " + std::to_string(verifications[1]) + "\n";
    out += "kavoryn_board_verifications_total{result=\"refused\"} " + std::to_string(verifications[0]) + "\n";
    header(out, "kavoryn_board_verification_seconds", "histogram", "Time to replay one submission.");
    verifySeconds.write(out, "kavoryn_board_verification_seconds", "");
    header(out, "kavoryn_board_queue_depth", "gauge",
           "Replays waiting or being verified, across every process.");
    out += "kavoryn_board_queue_depth " + std::to_string(now.queuedJobs) + "\n";
    header(out, "kavoryn_board_key_hashes_waiting", "gauge", "Key hashes waiting for their turn.");
    out += "kavoryn_board_key_hashes_waiting " + std::to_string(now.hashesWaiting) + "\n";
    header(out, "kavoryn_board_open_connections", "gauge", "Client connections open on the API's address.");
    out += "kavoryn_board_open_connections " + std::to_string(now.openConnections) + "\n";
    return out;
}
