// kavoryn --submit through the real binary against a fake board on loopback: each exit code with
// its message, what goes over the wire, and the key never shown.
#include "support/FakeBoard.h"
#include "support/RunProgram.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

// A file that cannot be opened reads as an empty string, so callers that need it to exist must
// check the length or the contents.
std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class SubmitCommandTest : public ::testing::Test {
  protected:
    void SetUp() override {
        home = fs::temp_directory_path() / ("kavoryn-submit-" + std::to_string(::getpid()));
        fs::remove_all(home);
        fs::create_directories(home / "config" / "kavoryn");
        replay = fs::path(KAVORYN_SOURCE_DIR) / "tests" / "replays" / "waves.kvr";
    }
    void TearDown() override { fs::remove_all(home); }

    // The temporary stream closes at the end of the statement, so the settings are complete before
    // the program starts. Each call replaces the whole file.
    void writeSettings(const std::string& text) {
        std::ofstream(home / "config" / "kavoryn" / "kavoryn.conf") << text;
    }
    // Follows from the XDG_DATA_HOME that submit() sets. SetUp does not create the data folder, so
    // whatever appears there was made by the program.
    fs::path keyFile() const { return home / "data" / "kavoryn" / "board.key"; }

    // Points the configuration, data and home folders into the temporary one, so the real user's
    // settings and key are neither read nor changed. The captured output files also go there and
    // are overwritten by the next run, but their text is already copied into the returned
    // ProgramRun.
    ProgramRun submit(std::vector<std::string> args) {
        return runProgram(KAVORYN_BINARY, args,
                          {{"XDG_CONFIG_HOME", (home / "config").string()},
                           {"XDG_DATA_HOME", (home / "data").string()},
                           {"HOME", home.string()}},
                          home.string());
    }

    fs::path home, replay;
};

} // namespace

TEST_F(SubmitCommandTest, EachAnswerOfTheBoardHasItsExitCodeAndMessage) {
    FakeBoard board;
    struct Case {
        const char* name;
        FakeBoard::Reply reply;
        int exitCode;
        const char* out; // a part of standard output, or empty for none at all
        const char* err; // a part of standard error, or empty for none at all
    };
    // An empty reply keeps FakeBoard's defaults: status 201 with score 1234 and rank 2, which the
    // accepted line repeats. In the last case the JSON escapes decode to an ESC character and a
    // line break; each is shown as a question mark, giving bad?[31m?file.
    const Case cases[] = {
        {"accepted", {}, 0, "accepted: waves score 1234, rank 2", ""},
        {"a result that differs",
         {422, R"({"error":"the recorded result differs: score 99, recorded 100"})", {}},
         1,
         "",
         "refused by the board (HTTP 422): the recorded result differs: score 99, recorded 100"},
        {"a name held by another key",
         {403, R"({"error":"the name is taken"})", {}},
         1,
         "",
         "(HTTP 403): the name is taken"},
        {"too fast",
         {429, R"({"error":"too many submissions"})", {{"Retry-After", "30"}}},
         1,
         "",
         "too many submissions (try again in 30 s)"},
        {"the queue full",
         {503, R"({"error":"busy"})", {{"Retry-After", "5"}}},
         1,
         "",
         "busy (try again in 5 s)"},
        {"not a board", {404, "<html>no</html>", {}}, 1, "", "HTTP 404 without a board's answer"},
        {"an error with markup and escapes stays one plain line",
         {400, "{\"error\":\"bad\\u001b[31m\\nfile\"}", {}},
         1,
         "",
         "(HTTP 400): bad?[31m?file"},
    };
    std::string printed;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        board.answer(c.reply);
        // The board keeps requests from all cases, so the count before the run is needed to show
        // that this run sent exactly one. The 429 and 503 cases must therefore not retry by
        // themselves, even with a Retry-After header.
        const std::size_t before = board.received().size();
        const ProgramRun run = submit({"--submit", replay.string(), "--board", board.url(), "--name", "Ann"});
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
        // Searching for an empty string succeeds on any output, so a case that expects silence has
        // to compare for equality instead.
        if (*c.out) {
            EXPECT_NE(run.out.find(c.out), std::string::npos) << run.out;
        } else {
            EXPECT_EQ(run.out, "");
        }
        if (*c.err) {
            EXPECT_NE(run.err.find(c.err), std::string::npos) << run.err;
        } else {
            EXPECT_EQ(run.err, "");
        }
        // Counting line breaks shows that text from the board cannot add lines of its own: one for
        // an error, none on success.
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), *c.err ? 1 : 0)
            << "one line: " << run.err;
        ASSERT_EQ(board.received().size(), before + 1);
        printed += run.out + run.err;
    }

    const auto sent = board.received();
    // Cut to the 64 key characters so that a line end in the file does not spoil the comparison
    // with the header.
    const std::string key = readAll(keyFile()).substr(0, 64);
    // Looking at the first request is enough here, since every case submits the same file under
    // the same name.
    EXPECT_EQ(sent.front().body, readAll(replay)) << "the file as it lies on disk";
    EXPECT_EQ(sent.front().name, "Ann");
    EXPECT_EQ(sent.front().contentType, "application/octet-stream");
    for (const auto& request : sent)
        EXPECT_EQ(request.key, key) << "one key, made once, sent every time";
    // A 16-character prefix also catches a shortened key, which a search for all 64 would miss.
    EXPECT_EQ(printed.find(key.substr(0, 16)), std::string::npos) << "the key is never shown";
    struct stat info {};
    ASSERT_EQ(::stat(keyFile().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(SubmitCommandTest, NothingIsSentWithoutAGoodFileABoardAndAName) {
    FakeBoard board;
    const fs::path damaged = home / "damaged.kvr";
    {
        std::string bytes = readAll(replay);
        // Flips one bit in the middle and leaves the length alone, so the damage shows in the
        // contents and not as a cut-off file.
        bytes[bytes.size() / 2] ^= 0x40;
        std::ofstream(damaged, std::ios::binary) << bytes;
    }
    struct Case {
        const char* name;
        const char* settings;
        std::vector<std::string> args;
        const char* err;
    };
    // Each case lacks or spoils one thing and leaves the rest usable, so the expected words
    // identify the check that stopped it. The case without a board has a name in its settings, and
    // the one without a name has a board on the command line.
    const Case cases[] = {
        {"a damaged file",
         "",
         {"--submit", damaged.string(), "--board", board.url(), "--name", "Ann"},
         "checksum"},
        {"no file",
         "",
         {"--submit", (home / "none.kvr").string(), "--board", board.url(), "--name", "Ann"},
         "cannot submit"},
        {"no board anywhere", "name = Ann\nsubmit_bests = yes\n", {"--submit", replay.string()}, "no board"},
        {"no name anywhere", "", {"--submit", replay.string(), "--board", board.url()}, "no name"},
        {"a name with a line break",
         "",
         {"--submit", replay.string(), "--board", board.url(), "--name", "A\r\nX-Y: z"},
         "control"},
        {"a board that is not a web address",
         "",
         {"--submit", replay.string(), "--board", "file:///etc/passwd", "--name", "A"},
         "http://"},
        {"--board without --submit", "", {"--board", board.url()}, "go with --submit"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Written even when empty, to clear the case before: otherwise the name Ann from the
        // settings would still be there when the missing name is tested.
        writeSettings(c.settings);
        const ProgramRun run = submit(c.args);
        EXPECT_EQ(run.exitCode, 2) << run.err;
        EXPECT_NE(run.err.find(c.err), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "");
    }
    // Checked once after the loop, because a request or key left by any of the cases would still
    // be there.
    EXPECT_TRUE(board.received().empty());
    EXPECT_FALSE(fs::exists(keyFile())) << "no key is made before something is sent";
}

TEST_F(SubmitCommandTest, TheSettingsNameTheBoardAndThePlayer) {
    FakeBoard board;
    // The trailing slash must not end up doubled in the request path, as the fake board records
    // only posts to /api/v1/replays. The spaces around the name must be dropped, and its non-ASCII
    // letter must arrive intact.
    writeSettings("# mine\nboard = " + board.url() + "/\nname =  Zoë  \n");
    const ProgramRun run = submit({"--submit", replay.string()});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    ASSERT_EQ(board.received().size(), 1u);
    EXPECT_EQ(board.received()[0].name, "Zoë");
    // Only the name is given, so the board still comes from the settings: the command line
    // overrides them one value at a time.
    const ProgramRun overridden = submit({"--submit", replay.string(), "--name", "Bo"});
    EXPECT_EQ(overridden.exitCode, 0) << overridden.err;
    ASSERT_EQ(board.received().size(), 2u);
    EXPECT_EQ(board.received()[1].name, "Bo");
}

TEST_F(SubmitCommandTest, ABoardThatCannotBeReachedIsExitThree) {
    ClosingListener closing;
    struct Case {
        const char* name;
        std::string url;
    };
    // Two different failures with one exit code: in the first the connection is made but no answer
    // comes, in the second it is refused. The listener already holds its port when the second
    // address is picked, so the two differ.
    const Case cases[] = {
        {"the connection closed unanswered", closing.url()},
        {"nothing listening", nobodyListening()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ProgramRun run = submit({"--submit", replay.string(), "--board", c.url, "--name", "Ann"});
        EXPECT_EQ(run.exitCode, 3) << run.err;
        EXPECT_NE(run.err.find("cannot reach the board at " + c.url), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "");
    }
    // Shows that the first case really reached the listener. At least one, not exactly one, leaves
    // room for a client that connects again.
    EXPECT_GE(closing.accepted.load(), 1);
    // The key was made for the first attempt and is shown nowhere.
    const std::string key = readAll(keyFile()).substr(0, 64);
    // A missing file would read as empty, so the length also proves that the key was stored
    // although nothing was delivered.
    EXPECT_EQ(key.size(), 64u);
}
