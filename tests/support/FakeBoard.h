// FakeBoard: a stand-in for kavoryn-board on a loopback port (cpp-httplib's server), answering
// POST /api/v1/replays with whatever the test sets and keeping what it was sent. Also
// ClosingListener, which takes connections and closes them unanswered, and a port where nothing
// listens. For the submission tests only: loopback, one test at a time.
#pragma once

#include <httplib.h>

#include <arpa/inet.h>
#include <atomic>
#include <map>
#include <mutex>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

class FakeBoard {
  public:
    struct Reply {
        int status = 201;
        std::string body = R"({"id":"7","mode":"waves","score":1234,"frames":350,"rank":2})";
        std::map<std::string, std::string> headers;
    };
    struct Received {
        std::string name, key, contentType, body;
    };

    FakeBoard() {
        server.Post("/api/v1/replays", [this](const httplib::Request& request, httplib::Response& response) {
            std::lock_guard<std::mutex> hold(lock);
            got.push_back({request.get_header_value("Kavoryn-Name"), request.get_header_value("Kavoryn-Key"),
                           request.get_header_value("Content-Type"), request.body});
            response.status = reply.status;
            for (const auto& [name, value] : reply.headers)
                response.set_header(name, value);
            response.set_content(reply.body, "application/json");
        });
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
    }
    ~FakeBoard() {
        server.stop();
        thread.join();
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port); }
    void answer(Reply r) {
        std::lock_guard<std::mutex> hold(lock);
        reply = std::move(r);
    }
    std::vector<Received> received() {
        std::lock_guard<std::mutex> hold(lock);
        return got;
    }

  private:
    httplib::Server server;
    int port = 0;
    std::thread thread;
    std::mutex lock;
    Reply reply;
    std::vector<Received> got;
};

// Accepts each connection and closes it at once, reading nothing and answering nothing.
class ClosingListener {
  public:
    ClosingListener() {
        socketFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(socketFd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(socketFd, 8);
        socklen_t length = sizeof address;
        ::getsockname(socketFd, reinterpret_cast<sockaddr*>(&address), &length);
        port = ntohs(address.sin_port);
        thread = std::thread([this] {
            for (;;) {
                const int client = ::accept(socketFd, nullptr, nullptr);
                if (client < 0 || done)
                    break;
                ++accepted;
                ::close(client);
            }
        });
    }
    ~ClosingListener() {
        done = true;
        ::shutdown(socketFd, SHUT_RDWR);
        ::close(socketFd);
        thread.join();
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port); }
    std::atomic<int> accepted{0};

  private:
    int socketFd = -1;
    int port = 0;
    std::atomic<bool> done{false};
    std::thread thread;
};

// An address on loopback where nothing listens: a port just bound and let go.
inline std::string nobodyListening() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port));
}
