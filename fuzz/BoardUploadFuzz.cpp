// libFuzzer target for the board's upload path, without a network: the input is split into the
// Kavoryn-Name header, the Kavoryn-Key header and the body, and handed to the upload route as a
// request. Any answer is fine; a crash, a sanitizer report, or an answer that is not a JSON
// object with the status's meaning is not. Replays that read well meet a queue of length 0, so
// nothing is ever verified here (the reader and every check before the queue are what is fuzzed).
#include "board/http/UploadRoute.h"
#include "board/store/SqliteStore.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

struct Board {
    BoardConfig config;
    std::unique_ptr<SqliteStore> store;
    std::unique_ptr<UploadRoute> route;
    std::string file;
    Board() {
        char path[] = "/tmp/kavoryn-fuzz-board-XXXXXX";
        const int fd = mkstemp(path);
        file = path;
        if (fd >= 0)
            close(fd);
        std::string error;
        store = SqliteStore::open(path, error);
        if (!store) {
            std::fprintf(stderr, "fuzz: %s\n", error.c_str());
            std::abort();
        }
        config.queueLimit = 0;
        config.verifyWaitMs = 0;
        config.keyBurst = config.addressBurst = 1 << 30; // every input reaches the reader
        config.keyHashMemoryKiB = 8;
        config.keyHashPasses = 1;
        route = std::make_unique<UploadRoute>(config, *store, nullptr);
    }
    ~Board() {
        route.reset();
        store.reset();
        for (const char* end : {"", "-wal", "-shm"})
            std::remove((file + end).c_str());
    }
};

// Takes bytes up to the next newline (or the end) off the front of the input.
std::string line(const std::uint8_t*& data, std::size_t& size) {
    std::string out;
    while (size > 0) {
        const char c = static_cast<char>(*data++);
        --size;
        if (c == '\n')
            break;
        out += c;
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Board board;
    HttpRequest req;
    req.method = "POST";
    req.path = "/api/v1/replays";
    req.remote_addr = "127.0.0.1";
    req.headers.emplace("Kavoryn-Name", line(data, size));
    req.headers.emplace("Kavoryn-Key", line(data, size));
    req.body.assign(reinterpret_cast<const char*>(data), size);
    HttpResponse res;
    board.route->handle(req, res);
    const auto answer = nlohmann::json::parse(res.body, nullptr, false);
    if (!answer.is_object() || !(answer.contains("error") || res.status == 201))
        std::abort();
    if (res.status < 400 && res.status != 201)
        std::abort();
    return 0;
}
