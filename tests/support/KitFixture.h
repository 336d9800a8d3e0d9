// KitFixture: a HeadlessKit installed for the test, SDL's dummy audio driver, and optionally a
// fresh temporary working folder holding images/ and sounds/ (links to the real generated files)
// for tests that load data or write score files. Restores the working folder and the random
// sequence afterwards, so tests stay independent.
#pragma once

#include "numeric/Random.h"
#include "platform/kit/HeadlessKit.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

class KitFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        savedRandom = Random::state();
        Random::setState(1);
        installKit(&headless);
    }
    void TearDown() override {
        if (!oldCwd.empty()) {
            std::filesystem::current_path(oldCwd);
            std::error_code ignored;
            std::filesystem::remove_all(workDir, ignored);
        }
        installKit(nullptr);
        Random::setState(savedRandom);
    }

    // Moves into a new empty folder with images/ and sounds/ linked to the real data.
    // Returns the folder; it is removed after the test.
    std::filesystem::path enterDataFolder() {
        namespace fs = std::filesystem;
        oldCwd = fs::current_path();
        std::string templ = (fs::temp_directory_path() / "kavoryn-test-XXXXXX").string();
        workDir = mkdtemp(templ.data());
        fs::path data = KAVORYN_DATA_DIR;
        fs::create_directory_symlink(data / "images", workDir / "images");
        fs::create_directory_symlink(data / "sounds", workDir / "sounds");
        fs::current_path(workDir);
        return workDir;
    }

    // Moves into a new empty folder (no data), removed after the test.
    std::filesystem::path enterEmptyFolder() {
        namespace fs = std::filesystem;
        oldCwd = fs::current_path();
        std::string templ = (fs::temp_directory_path() / "kavoryn-test-XXXXXX").string();
        workDir = mkdtemp(templ.data());
        fs::current_path(workDir);
        return workDir;
    }

    HeadlessKit headless;

  private:
    std::uint32_t savedRandom = 1;
    std::filesystem::path oldCwd, workDir;
};
