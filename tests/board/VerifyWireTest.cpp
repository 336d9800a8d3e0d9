// The board-to-verifier framing over a real socket pair: what one side writes the other reads
// back, and a frame that lies about its length or stops short is refused, not trusted.
#include "board/verify/VerifyWire.h"
#include "board/BoardConfig.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

struct SocketPair {
    int board = -1, child = -1;
    SocketPair() {
        int ends[2];
        if (socketpair(AF_UNIX, SOCK_STREAM, 0, ends) == 0) {
            board = ends[0];
            child = ends[1];
        }
    }
    ~SocketPair() {
        if (board >= 0)
            ::close(board);
        if (child >= 0)
            ::close(child);
    }
    // Writes raw bytes to the child's side, then closes the board's end: the reader meets EOF.
    void sendRawAndHangUp(const std::string& bytes) {
        ASSERT_EQ(::write(board, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        ::close(board);
        board = -1;
    }
};

std::string u32(std::uint32_t v) {
    return std::string{static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF),
                       static_cast<char>((v >> 16) & 0xFF), static_cast<char>(v >> 24)};
}

} // namespace

TEST(VerifyWire, AReplayAndAnOutcomeCrossWhole) {
    SocketPair p;
    ASSERT_GE(p.board, 0);
    // Bigger than a socket buffer: the writer must wait for the reader, not lose the tail.
    Bytes replay(BoardConfig::kMaxBody);
    for (std::size_t i = 0; i < replay.size(); ++i)
        replay[i] = static_cast<std::uint8_t>(i * 31);
    std::thread writer([&] { EXPECT_TRUE(VerifyWire::writeJob(p.board, replay)); });
    Bytes received;
    ASSERT_TRUE(VerifyWire::readJob(p.child, received));
    writer.join();
    EXPECT_EQ(received, replay);

    const JobOutcome sent{false, 4550, 602, "the score differs: the file says 4,600"};
    ASSERT_TRUE(VerifyWire::writeOutcome(p.child, sent));
    JobOutcome got;
    ASSERT_TRUE(VerifyWire::readOutcome(p.board, got));
    EXPECT_EQ(got.accepted, sent.accepted);
    EXPECT_EQ(got.score, sent.score);
    EXPECT_EQ(got.frames, sent.frames);
    EXPECT_EQ(got.reason, sent.reason);
}

TEST(VerifyWire, FramesThatLieOrStopShortAreRefused) {
    struct Case {
        const char* name;
        std::string bytes;
        bool job; // read as a job, else as an outcome
    };
    const Case cases[] = {
        {"a job longer than an upload may be", u32(BoardConfig::kMaxBody + 1), true},
        {"a job cut short", u32(10) + "12345", true},
        {"a job's length cut short", std::string("\x05\x00", 2), true},
        {"nothing at all", "", true},
        {"an outcome whose reason is too long",
         std::string(1, '\1') + u32(1) + u32(1) + u32(VerifyWire::kMaxReason + 1), false},
        {"an outcome cut inside its reason", std::string(1, '\0') + u32(0) + u32(0) + u32(8) + "half", false},
        {"an outcome neither accepted nor refused", std::string(1, '\7') + u32(0) + u32(0) + u32(0), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SocketPair p;
        ASSERT_GE(p.board, 0);
        p.sendRawAndHangUp(c.bytes);
        Bytes replay;
        JobOutcome outcome;
        EXPECT_FALSE(c.job ? VerifyWire::readJob(p.child, replay)
                           : VerifyWire::readOutcome(p.child, outcome));
        EXPECT_LE(replay.size(), BoardConfig::kMaxBody) << "memory was taken on a lying length's word";
    }
}

TEST(VerifyWire, WritingToAVerifierThatIsGoneFailsInsteadOfKillingTheBoard) {
    SocketPair p;
    ASSERT_GE(p.board, 0);
    ::close(p.child);
    p.child = -1;
    // Without MSG_NOSIGNAL this would be SIGPIPE, and the test program (like a board) would die.
    EXPECT_FALSE(VerifyWire::writeJob(p.board, Bytes(100000, 1)));
}
