#include "board/verify/VerifierChild.h"

#include "board/verify/VerifyWire.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

// The fd number the verify-worker program reads its jobs from.
constexpr int kChildSocket = 3;
// An idle child ends as soon as its socket closes; one still running after this is killed.
constexpr int kStopGraceMs = 2000;

std::string howItEnded(int status) {
    if (WIFSIGNALED(status))
        return "killed by signal " + std::to_string(WTERMSIG(status));
    if (WIFEXITED(status))
        return "exited with status " + std::to_string(WEXITSTATUS(status));
    return "stopped";
}

} // namespace

// The board's own binary by its real name, so `ps` shows what runs.
VerifierChild::VerifierChild(std::string p, std::string d) : program(std::move(p)), gameData(std::move(d)) {
    std::error_code e;
    if (program == "/proc/self/exe") {
        const std::string real = std::filesystem::read_symlink(program, e).string();
        if (!e && !real.empty())
            program = real;
    }
}

bool VerifierChild::start(std::string& error) {
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
        error = std::string("cannot make a verifier's socket: ") + std::strerror(errno);
        return false;
    }
    // dup2 onto the same number would leave close-on-exec set: move it out of the way first.
    if (ends[1] == kChildSocket) {
        const int moved = fcntl(ends[1], F_DUPFD_CLOEXEC, kChildSocket + 1);
        ::close(ends[1]);
        ends[1] = moved;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[1], kChildSocket);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // The board blocks its stop signals for its sigwait thread and ignores SIGPIPE: the child
    // starts from the defaults and sets its own.
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    std::string word = "verify-worker", flag = "--game-data";
    char* argv[] = {&program[0], &word[0], &flag[0], &gameData[0], nullptr};
    const int failed = posix_spawn(&child, program.c_str(), &actions, &attributes, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(ends[1]);
    if (failed != 0) {
        ::close(ends[0]);
        child = -1;
        error = "cannot start the verifier " + program + ": " + std::strerror(failed);
        return false;
    }
    socket = ends[0];
    return true;
}

bool VerifierChild::alive() {
    if (child <= 0)
        return false;
    int status = 0;
    if (::waitpid(child, &status, WNOHANG) != child)
        return true;
    ::close(socket);
    socket = -1;
    child = -1;
    return false;
}

bool VerifierChild::send(const Bytes& replay) {
    return socket >= 0 && VerifyWire::writeJob(socket, replay);
}

VerifierChild::Wait VerifierChild::await(int timeoutMs, JobOutcome& outcome) {
    if (socket < 0)
        return Wait::Died;
    pollfd p{socket, POLLIN, 0};
    const int n = ::poll(&p, 1, timeoutMs);
    if (n == 0 || (n < 0 && errno == EINTR))
        return Wait::StillWorking;
    // The child writes its outcome whole, so once it is readable the rest follows at once; a
    // child that dies half-way is an EOF here.
    return n > 0 && VerifyWire::readOutcome(socket, outcome) ? Wait::Answered : Wait::Died;
}

std::string VerifierChild::reap() {
    if (socket >= 0)
        ::close(socket);
    socket = -1;
    if (child <= 0)
        return "not running";
    ::kill(child, SIGKILL); // one that broke the protocol may still be alive
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    child = -1;
    return howItEnded(status);
}

void VerifierChild::stop() {
    if (child <= 0)
        return;
    ::shutdown(socket, SHUT_RDWR);
    for (int waited = 0; waited < kStopGraceMs; waited += 10) {
        int status = 0;
        if (::waitpid(child, &status, WNOHANG) == child) {
            ::close(socket);
            socket = -1;
            child = -1;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    reap();
}
