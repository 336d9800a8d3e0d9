// What a request whose route throws is answered, and what the log says of it: a database's
// failure is 503 with Retry-After, any other fault 500, and either way the cause is logged on a
// line of its own, escaped like the request lines.
#include "BoardFixture.h"

#include "board/store/StoreError.h"

#include <cstdio>
#include <functional>
#include <stdexcept>

using boardtest::BoardFixture;

namespace {

// A store that forwards to a real one, except that entry() and boardVersion() run `fault` first
// when it is set.
class FaultyStore : public BoardStore {
  public:
    // Keeps a reference and does not own the store, so the real store must outlive this one.
    explicit FaultyStore(BoardStore& real) : real(real) {}
    // Runs on the server's thread and has no lock, so the test changes it only between requests. A
    // fault that returns without throwing lets the call go on to the real store.
    std::function<void()> fault;

    // From here on the calls pass straight through, so a failure in the test can only come from
    // the two that run the fault.
    std::optional<PlayerRecord> findPlayer(const std::string& key) override { return real.findPlayer(key); }
    std::int64_t enqueue(std::int64_t playerId, int mode, const Bytes& replay, std::int64_t now,
                         int queueLimit) override {
        return real.enqueue(playerId, mode, replay, now, queueLimit);
    }
    // The claim is passed on by reference, so what the real store writes into it reaches the
    // caller.
    std::int64_t enqueueClaim(PlayerRecord& claim, int mode, const Bytes& replay, std::int64_t now,
                              int queueLimit) override {
        return real.enqueueClaim(claim, mode, replay, now, queueLimit);
    }
    std::optional<Job> claimJob(std::int64_t now, std::int64_t leaseMs, int maxAttempts) override {
        return real.claimJob(now, leaseMs, maxAttempts);
    }
    bool renewLease(std::int64_t id, std::int64_t until) override { return real.renewLease(id, until); }
    void abandonJob(std::int64_t id, const std::string& reason, int maxAttempts) override {
        real.abandonJob(id, reason, maxAttempts);
    }
    void finishJob(std::int64_t id, const JobOutcome& outcome) override { real.finishJob(id, outcome); }
    JobState jobState(std::int64_t id) override { return real.jobState(id); }
    // The health check reaches the store through this call, which is how the /healthz cases get
    // their fault.
    std::int64_t boardVersion(int mode) override {
        // An empty std::function is false in a test, and calling one would throw
        // bad_function_call, a fault the case did not ask for.
        if (fault)
            fault();
        return real.boardVersion(mode);
    }
    BoardSlice board(int mode, int offset, int limit) override { return real.board(mode, offset, limit); }
    std::vector<RankedEntry> playerBests(const std::string& key) override { return real.playerBests(key); }
    std::vector<BoardKey> boardOrder(int mode) override { return real.boardOrder(mode); }
    std::int64_t rankOfBest(int mode, std::int64_t playerId) override {
        return real.rankOfBest(mode, playerId);
    }
    // The entries route reads through this call. The fault comes before the lookup, so it does not
    // matter that the entries asked for do not exist.
    std::optional<EntryRecord> entry(std::int64_t id) override {
        if (fault)
            fault();
        return real.entry(id);
    }
    std::optional<Bytes> replayBytes(std::int64_t id) override { return real.replayBytes(id); }
    bool removeEntry(std::int64_t id, const std::string& why, std::int64_t now) override {
        return real.removeEntry(id, why, now);
    }
    bool restoreEntry(std::int64_t id, const std::string& why, std::int64_t now) override {
        return real.restoreEntry(id, why, now);
    }
    bool banName(const std::string& key, const std::string& why, std::int64_t now) override {
        return real.banName(key, why, now);
    }
    bool unbanName(const std::string& key, const std::string& why, std::int64_t now) override {
        return real.unbanName(key, why, now);
    }
    std::optional<std::string> nameBan(const std::string& key) override { return real.nameBan(key); }
    void recordKeyPrint(std::int64_t playerId, const std::string& print) override {
        real.recordKeyPrint(playerId, print);
    }
    bool banKey(const std::string& print, const std::string& name, const std::string& why,
                std::int64_t now) override {
        return real.banKey(print, name, why, now);
    }
    bool unbanKey(const std::string& print, const std::string& name, const std::string& why,
                  std::int64_t now) override {
        return real.unbanKey(print, name, why, now);
    }
    std::optional<std::string> keyBan(const std::string& print) override { return real.keyBan(print); }
    std::vector<QueuedJob> waitingJobs() override { return real.waitingJobs(); }
    std::int64_t queuedJobs() override { return real.queuedJobs(); }
    std::vector<Refusal> recentRefusals(int limit) override { return real.recentRefusals(limit); }
    std::vector<AuditRecord> auditTrail(int limit) override { return real.auditTrail(limit); }
    bool backup(const std::string& file, std::string& error) override { return real.backup(file, error); }
    void insertVerified(const std::vector<EntryRecord>& entries) override { real.insertVerified(entries); }
    void eraseEverything() override { real.eraseEverything(); }

  private:
    BoardStore& real;
};

// Reads the log from its start after the server has written to it. The rewind is needed: a stream
// open for both must be repositioned between writing and reading, and it would otherwise stand at
// the end.
std::string readAll(std::FILE* file) {
    std::rewind(file);
    std::string text;
    char chunk[4096];
    // Appends the count read and not the whole chunk: a log of 5000 bytes comes as 4096, then 904,
    // and the zero after them ends the loop.
    for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, file)) > 0;)
        text.append(chunk, n);
    return text;
}

} // namespace

// Builds its own store and server, because startBoard() would use the real store and pass no log.
// The fixture's server stays null, so TearDown() has none to stop.
TEST_F(BoardFixture, AThrowingRouteIsAnsweredByWhatFailedAndItsCauseLogged) {
    std::string error;
    // Declared before the faulty store and the server, which both refer to it directly or through
    // one another, so it is destroyed after them.
    std::unique_ptr<BoardStore> real = openBoardStore(config.db, error);
    ASSERT_TRUE(real) << error;
    // As in startBoard(), a shared database may still hold another test's entries, and the last
    // request here relies on entry 9 being absent.
    real->eraseEverything();
    FaultyStore faulty(*real);
    // No replay is submitted, so no verifier is needed.
    config.verifyWorkers = 0;
    // A temporary file gives the server a real FILE to write to and disappears once it is closed.
    std::FILE* log = std::tmpfile();
    ASSERT_NE(log, nullptr);
    struct Case {
        const char* name;
        const char* path;
        std::function<void()> fault;
        int status;
        const char* message;    // the answer's error
        const char* retryAfter; // "" for none
        const char* logged;     // the cause's line, after the request's method and path; null: none
    };
    // The cases differ in what is thrown: a StoreError, a standard exception, or a plain int that
    // only a catch-all can take. The fourth has a line break in its text; written raw, it would
    // leave a second line reading like a request, so the log must hold the four characters \x0a
    // instead. Each entries case has its own id, so its line in the log cannot be mistaken for
    // another's.
    const Case cases[] = {
        {"a database failure", "/api/v1/entries/1", [] { throw StoreError("sqlite: disk I/O error"); }, 503,
         "the board cannot reach its database", "5",
         "GET /api/v1/entries/1 failed: the database: sqlite: disk I/O error"},
        {"a fault of the board's own", "/api/v1/entries/2",
         [] { throw std::logic_error("no player for entry 2"); }, 500,
         "the board failed to answer; its log says why", "",
         "GET /api/v1/entries/2 failed: the board: no player for entry 2"},
        {"something thrown that is no exception", "/api/v1/entries/3", [] { throw 3; }, 500,
         "the board failed to answer; its log says why", "",
         "GET /api/v1/entries/3 failed: the board: an exception of no known type"},
        {"a cause that would break the log's line", "/api/v1/entries/4",
         [] { throw StoreError("sqlite: bad\nGET / 200"); }, 503, "the board cannot reach its database", "5",
         "GET /api/v1/entries/4 failed: the database: sqlite: bad\\x0aGET / 200"},
        {"the health check's database failure is its answer", "/healthz",
         [] { throw StoreError("sqlite: disk I/O error"); }, 503, "the database does not answer", "",
         nullptr},
        {"the health check's own fault is not the database's", "/healthz",
         [] { throw std::logic_error("no version"); }, 500, "the board failed to answer; its log says why",
         "", "GET /healthz failed: the board: no version"},
    };
    {
        // The block ends the server's life before the log is read and closed.
        BoardServer server(config, faulty, log);
        ASSERT_TRUE(server.start(error)) << error;
        // run() serves until stop() is called, so it needs a thread of its own while the test
        // sends requests.
        std::thread serving([&] { server.run(); });
        httplib::Client client("127.0.0.1", server.port());
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            // Set before the request goes out; the previous answer has already arrived, so its
            // route is done with the old fault.
            faulty.fault = c.fault;
            auto r = client.Get(c.path);
            // A throwing route must still produce an HTTP answer. A dropped connection would leave
            // this result empty.
            ASSERT_TRUE(r);
            EXPECT_EQ(r->status, c.status);
            // value() falls back to a default when the answer has no error field, so a missing one
            // shows as a plain mismatch and not as an exception.
            EXPECT_EQ(json(r).value("error", ""), c.message) << r->body;
            EXPECT_EQ(r->get_header_value("Retry-After"), c.retryAfter);
        }
        // Assigning null empties the function, and both calls forward again.
        faulty.fault = nullptr;
        // The same server and connection are used after six failures, which shows that they left
        // the board working. The store is empty, so 404 is the true answer.
        auto healthy = client.Get("/api/v1/entries/9");
        ASSERT_TRUE(healthy);
        EXPECT_EQ(healthy->status, 404) << "a route that no longer throws answers as it always did";
        // stop() must come before join(), which would otherwise wait for a run() that does not
        // return. The join itself is required: destroying a thread that is still joinable ends the
        // program.
        server.stop();
        serving.join();
    }
    // Read only now, when the server is gone and nothing else writes to the file.
    const std::string logged = readAll(log);
    std::fclose(log);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The line break added to the text requires the cause to end its line. The search accepts
        // text before it, so whatever precedes the method on that line does not matter. A case
        // with null is skipped, since a string cannot be built from it.
        if (c.logged)
            EXPECT_NE(logged.find(std::string(c.logged) + "\n"), std::string::npos) << logged;
    }
}
