// WorldFixture: a whole World on the headless kit with the real data, driven frame by frame the way
// the entry loop drives it (frame, then the kit's update), with a scripted clock and input.
#pragma once

#include "audio/SoundManager.h"
#include "menus/MenuState.h"
#include "platform/mixer/AudioChannel.h"
#include "shell/World.h"
#include "support/KitFixture.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

class WorldFixture : public KitFixture {
  protected:
    static constexpr int keyW = 0x57, keyA = 0x41, keyS = 0x53, keyD = 0x44, keySpace = 0x20,
                         keyEscape = 0x1B;

    void SetUp() override {
        KitFixture::SetUp();
        enterDataFolder();
        // Past the modes' first spawn time (3000 ms) unless a test wants a quiet arena.
        headless.setClock(5000);
        world = std::shared_ptr<World>(new World());
    }
    // A new program run: the old World goes first, since one audio system exists at a time.
    void restart() {
        world.reset();
        world = std::shared_ptr<World>(new World());
    }
    void TearDown() override {
        world.reset(); // before the kit and the working folder go
        KitFixture::TearDown();
    }

    // One turn of the entry loop after ms have passed: World::frame, then the kit's update, so
    // presentedTexts() holds what this frame drew.
    void frame(std::uint32_t ms = 16) {
        headless.advance(ms);
        world->frame();
        headless.update();
    }
    void frames(int count, std::uint32_t ms = 16) {
        for (int i = 0; i < count; ++i)
            frame(ms);
    }
    // Holds a key for one frame, then lets go and waits out the menu lockout.
    void tap(int key) {
        headless.setKey(key, true);
        frame(250);
        headless.setKey(key, false);
        frame(16);
    }

    const std::vector<HeadlessKit::DrawnText>& presentedTexts() const { return headless.lastFrameTexts; }
    bool showed(const std::string& text) const {
        for (const auto& t : presentedTexts())
            if (t.text == text)
                return true;
        return false;
    }

    template <class Menu> std::shared_ptr<Menu> menuAs() const {
        return std::dynamic_pointer_cast<Menu>(world->currentMenu);
    }

    // Starts a mode the way the selection menu does, without the menus.
    void play(Mode mode) {
        world->soundManager->stopMusic();
        world->startMode(mode);
        ASSERT_TRUE(world->startPlay());
        world->inMenu = false;
        world->frameTime = headless.clock();
    }

    // --- the music channel ---
    bool musicLive() const { return world->soundManager->musicChannel.isPlaying(nullptr) == AudioResult::Ok; }
    bool musicPaused() const {
        bool paused = false;
        world->soundManager->musicChannel.getPaused(&paused);
        return paused;
    }

    std::shared_ptr<World> world;
};

// Whether two channel handles name the same playback: a handle is its slot and generation, so a
// new sound on that channel gives a different handle.
inline bool samePlayback(const AudioChannel& a, const AudioChannel& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}
