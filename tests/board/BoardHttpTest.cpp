// What the HTTP layer adds around the routes, seen from a client: refusals before the body,
// the metrics on their own address, one log line per request.
#include "BoardFixture.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <regex>

using namespace boardtest;

namespace {

// Sends `head` on a fresh connection and returns what comes back within 5 s ("" for nothing).
std::string rawExchange(int port, const std::string& head) {
    // A bare socket sends exactly the bytes in `head` and nothing after them, so a request can
    // announce a Content-Length and then never deliver the body.
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = htons(static_cast<std::uint16_t>(port));
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // With SO_RCVTIMEO set, recv gives up with -1 after 5 s, so a server that sits waiting for the
    // body shows up as an empty answer instead of hanging the test.
    timeval wait{5, 0};
    setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    std::string answer;
    if (connect(s, reinterpret_cast<sockaddr*>(&at), sizeof at) == 0 &&
        send(s, head.data(), head.size(), 0) > 0) {
        // One recv is made, so the result is at most the first 4096 bytes to arrive, with the
        // status line at the front.
        char buffer[4096];
        const ssize_t n = recv(s, buffer, sizeof buffer, 0);
        if (n > 0)
            answer.assign(buffer, static_cast<std::size_t>(n));
    }
    close(s);
    return answer;
}

} // namespace

// The body is never sent: only an answer given on the headers alone arrives.
TEST_F(BoardFixture, AnUploadIsRefusedOnItsHeadersBeforeItsBodyIsRead) {
    // Set before startBoard so the server is built with it. A burst of one means a single counted
    // submission is enough to bring the next one a 429.
    config.addressBurst = 1;
    startBoard();
    struct Case {
        const char* what;
        const char* contentLength;
        const char* status;
    };
    const Case cases[] = {{"over the size limit", "2000000", "HTTP/1.1 413"},
                          {"within the address's burst, then over it", "5000", "HTTP/1.1 429"}};
    // The first upload of the burst is admitted and waits for its body; the size refusal counts
    // nothing against the rate.
    const std::string first = rawExchange(server->port(), "POST /api/v1/replays HTTP/1.1\r\nHost: x\r\n"
                                                          "Content-Length: 2000000\r\n\r\n");
    EXPECT_EQ(first.compare(0, 12, "HTTP/1.1 413"), 0) << first;
    // The empty replay earns a 400, not a 429, which shows that the 413 just before it used up
    // nothing. It also spends the burst, which both cases below depend on.
    EXPECT_EQ(submit("", "Ann", key('a'))->status, 400); // the address's one submission
    // The address has no submissions left here. The case of 2000000 bytes must still answer 413,
    // so size is judged before rate; the one of 5000 bytes passes the size check and meets the
    // 429.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string answer = rawExchange(
            server->port(), std::string("POST /api/v1/replays HTTP/1.1\r\nHost: x\r\nKavoryn-Name: Bob\r\n"
                                        "Kavoryn-Key: ") +
                                key('b') + "\r\nContent-Length: " + c.contentLength + "\r\n\r\n");
        // "HTTP/1.1 413" is 12 characters long, so this compares the version and status and leaves
        // out the reason phrase. An empty answer after the timeout compares unequal and fails as
        // well.
        EXPECT_EQ(answer.compare(0, 12, c.status), 0) << answer;
        EXPECT_NE(answer.find("{\"error\":"), std::string::npos) << answer;
    }
}

TEST_F(BoardFixture, MetricsAreServedApartAndCountByRouteAndStatus) {
    // Port 0 lets the system pick any free port; the number really bound is read back through
    // metricsPort(), which must therefore come out above 0.
    config.metricsPort = 0;
    startBoard();
    ASSERT_GT(server->metricsPort(), 0);
    // These three requests are what the counters below add up: one 200 and one 404 on the boards
    // route, and one 404 that matched no route. A further request to the public address before the
    // page is read could change the expected numbers.
    EXPECT_EQ(client->Get("/api/v1/boards/evolved")->status, 200);
    EXPECT_EQ(client->Get("/api/v1/boards/chess")->status, 404);
    EXPECT_EQ(client->Get("/metrics")->status, 404) << "the metrics are not on the public address";
    httplib::Client metrics("127.0.0.1", server->metricsPort());
    auto page = metrics.Get("/metrics");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    // rfind with position 0 is a prefix test, so a charset may follow the version.
    EXPECT_EQ(page->get_header_value("Content-Type").rfind("text/plain; version=0.0.4", 0), 0u);
    // The newline after a value pins it down: "1\n" does not match 12, as a bare "1" would. The
    // seconds count is 2 because it takes both boards requests whatever their status. The open
    // connections entry stops before its number, so any value passes.
    for (const char* line : {"kavoryn_board_requests_total{route=\"boards\",status=\"200\"} 1\n",
                             "kavoryn_board_requests_total{route=\"boards\",status=\"404\"} 1\n",
                             "kavoryn_board_requests_total{route=\"none\",status=\"404\"} 1\n",
                             "kavoryn_board_request_seconds_count{route=\"boards\"} 2\n",
                             "kavoryn_board_queue_depth 0\n", "kavoryn_board_open_connections "}) {
        SCOPED_TRACE(line);
        EXPECT_NE(page->body.find(line), std::string::npos) << page->body;
    }
}

TEST_F(BoardFixture, EveryRequestIsOneLogLineWithItsAddressAndNeverItsKey) {
    // The server is put together by hand here so that this stream can be handed to it as its log.
    // tmpfile gives an unnamed file that disappears when it is closed.
    std::FILE* log = std::tmpfile();
    ASSERT_TRUE(log);
    std::string error;
    store = openBoardStore(config.db, error);
    ASSERT_TRUE(store) << error;
    store->eraseEverything();
    server = std::make_unique<BoardServer>(config, *store, log);
    ASSERT_TRUE(server->start(error)) << error;
    // run() occupies its thread until stop() is called, so the requests below are made from the
    // test's own thread.
    serving = std::thread([this] { server->run(); });
    client = std::make_unique<httplib::Client>("127.0.0.1", server->port());
    client->set_read_timeout(120, 0);

    ASSERT_EQ(submit(golden("evolved"), "Ann", key('s'))->status, 201);
    EXPECT_EQ(client->Get("/api/v1/players/Zo%C3%AB")->status, 404);
    // The order matters: stop() lets run() return, the join makes sure no thread is still inside
    // the server, and only then is it destroyed. The log is read and closed after that, when the
    // server can no longer write to it.
    server->stop();
    serving.join();
    server.reset();

    // The stream was just written to, so its position is at the end; C also requires a reposition
    // or flush between writing and reading the same stream.
    std::rewind(log);
    std::string text;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, log)) > 0;)
        text.append(buffer, n);
    std::fclose(log);
    // Groups 1 to 3 are the method, path and status, which are compared below. The fourth number
    // and the duration need only have the right shape, since the duration differs from run to run.
    const std::regex line(
        R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z 127\.0\.0\.1 (\S+) (\S+) (\d{3}) (\d+) [\d.]+ ms$)");
    std::vector<std::string> seen;
    std::size_t at = 0;
    for (std::size_t end; (end = text.find('\n', at)) != std::string::npos; at = end + 1) {
        const std::string one = text.substr(at, end - at);
        std::smatch m;
        ASSERT_TRUE(std::regex_match(one, m, line)) << one;
        seen.push_back(m[1].str() + " " + m[2].str() + " " + m[3].str());
    }
    // Comparing the whole list checks the count and order too: two requests, two lines. The %C3%AB
    // of the request appears as the literal text \xc3\xab, so the log holds escapes in place of
    // the raw bytes.
    EXPECT_EQ(seen,
              (std::vector<std::string>{"POST /api/v1/replays 201", "GET /api/v1/players/Zo\\xc3\\xab 404"}));
    EXPECT_EQ(text.find(key('s')), std::string::npos) << "the key reached the log";
    EXPECT_EQ(text.find("Ann"), std::string::npos) << "a header reached the log";
}

// A form (curl -F) of a replay far over the 8 KB a form library would hold it to: told what to
// send instead, not that it is over 1 MiB.
TEST_F(BoardFixture, AFormIsToldToSendTheReplayAsTheBody) {
    startBoard();
    const std::string replay =
        readFile(std::filesystem::path(KAVORYN_SOURCE_DIR) / "tests" / "determinism" / "long-game.kvr");
    // Guards the premise: with a replay of 8192 bytes or less the form would not go past the limit
    // this test is about.
    ASSERT_GT(replay.size(), 8192u);
    httplib::MultipartFormDataItems form = {{"file", replay, "long-game.kvr", "application/octet-stream"}};
    httplib::Headers headers = {{"Kavoryn-Name", "Ann"}, {"Kavoryn-Key", key('f')}};
    auto r = client->Post("/api/v1/replays", headers, form);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 400);
    // --data-binary is the curl option that sends a file unchanged as the request body, so its
    // presence shows the answer tells the sender what to do.
    EXPECT_NE(r->body.find("--data-binary"), std::string::npos) << r->body;
}
