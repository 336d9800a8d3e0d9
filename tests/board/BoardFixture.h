// BoardFixture: a real board on a loopback port over a fresh store (a SQLite file in a temporary
// folder, or the PostgreSQL URL in KAVORYN_BOARD_TEST_DB), with httplib's client to talk to it,
// and replays that start from the program's start for every mode.
#pragma once

#include "board/http/BoardServer.h"
#include "board/store/OpenBoardStore.h"
#include "numeric/Random.h"
#include "replay/ReplayBytes.h"
#include "replay/ReplayFile.h"
#include "support/ScriptedSession.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace boardtest {

inline std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline std::string golden(const char* mode) {
    return readFile(std::filesystem::path(KAVORYN_SOURCE_DIR) / "tests" / "replays" /
                    (std::string(mode) + ".kvr"));
}

// A replay of one scripted game of `mode`, recorded from the program's start (the generator at
// 1), as the game writes them. Recorded once per test program.
inline const std::string& fromStart(int mode) {
    static std::string recorded[3];
    if (recorded[mode].empty()) {
        namespace fs = std::filesystem;
        const fs::path before = fs::current_path();
        std::string pattern = (fs::temp_directory_path() / "kavoryn-board-rec-XXXXXX").string();
        const fs::path dir = mkdtemp(pattern.data());
        fs::create_directory_symlink(fs::path(KAVORYN_DATA_DIR) / "images", dir / "images");
        fs::create_directory_symlink(fs::path(KAVORYN_DATA_DIR) / "sounds", dir / "sounds");
        fs::current_path(dir);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        const std::uint32_t saved = Random::state();
        Random::setState(1);
        scripted::GamePlan plan;
        plan.mode = static_cast<Mode>(mode);
        plan.playFrames = 400;
        scripted::recordSession({plan}, 1, false);
        Random::setState(saved);
        recorded[mode] = readFile(dir / "lastGame.kvr");
        fs::current_path(before);
        fs::remove_all(dir);
    }
    return recorded[mode];
}

// Rewrites the trailing checksum after an edit, so only the board's own replaying can tell.
inline void reseal(std::string& file) {
    const std::uint32_t crc =
        replaybytes::crc32(reinterpret_cast<const std::uint8_t*>(file.data()), file.size() - 4);
    for (int i = 0; i < 4; ++i)
        file[file.size() - 4 + i] = static_cast<char>((crc >> (8 * i)) & 0xFF);
}

inline void putU32(std::string& file, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        file[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

inline std::string key(char fill) {
    return std::string(40, fill);
}

class BoardFixture : public ::testing::Test {
  protected:
    // Tests change the config before calling startBoard().
    BoardConfig config;

    void SetUp() override {
        namespace fs = std::filesystem;
        std::string pattern = (fs::temp_directory_path() / "kavoryn-board-test-XXXXXX").string();
        folder = mkdtemp(pattern.data());
        config.port = 0;
        config.metricsPort = -1; // a test that reads the metrics asks for a port of its own
        config.gameData = KAVORYN_DATA_DIR;
        config.pageDir = std::string(KAVORYN_SOURCE_DIR) + "/web/board";
        config.keyHashMemoryKiB = 64; // the board's real cost only slows the tests
        config.keyHashPasses = 1;
        config.verifierProgram = KAVORYN_BOARD_PROGRAM; // this test program is not the board
        config.verifyWorkers = 2;
        const char* url = std::getenv("KAVORYN_BOARD_TEST_DB");
        config.db = url && *url ? url : (folder / "board.sqlite").string();
    }

    void TearDown() override {
        if (server) {
            server->stop();
            serving.join();
            server.reset();
        }
        store.reset();
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    // erase false: the board over what the database already holds (a migration's test).
    void startBoard(bool erase = true) {
        std::string error;
        store = openBoardStore(config.db, error);
        ASSERT_TRUE(store) << error;
        if (erase)
            store->eraseEverything(); // a shared PostgreSQL database starts each test empty
        server = std::make_unique<BoardServer>(config, *store, nullptr);
        ASSERT_TRUE(server->start(error)) << error;
        serving = std::thread([this] { server->run(); });
        client = std::make_unique<httplib::Client>("127.0.0.1", server->port());
        client->set_read_timeout(120, 0);
    }

    httplib::Result submit(const std::string& body, const std::string& name, const std::string& key) {
        httplib::Headers headers = {{"Kavoryn-Name", name}, {"Kavoryn-Key", key}};
        return client->Post("/api/v1/replays", headers, body, "application/octet-stream");
    }

    static nlohmann::json json(const httplib::Result& r) { return nlohmann::json::parse(r->body); }

    std::filesystem::path folder;
    std::unique_ptr<BoardStore> store;
    std::unique_ptr<BoardServer> server;
    std::thread serving;
    std::unique_ptr<httplib::Client> client;
};

} // namespace boardtest
