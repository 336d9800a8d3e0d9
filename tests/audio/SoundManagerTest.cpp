// SoundManager on the dummy audio driver with tones standing in for the game's files: the table,
// the missing-file box, when music starts, the effect ducking, and the music controls.
#include "audio/TestWav.h"
#include "support/KitFixture.h"

#include "audio/SoundManager.h"
#include "platform/mixer/AudioSound.h"

#include <stdexcept>

namespace {

// Checks SoundManager against eleven short tones written under the game's paths, in an empty
// folder. The fixture writes them before a test builds its manager, since the constructor loads
// them. Tests play sounds by index and copy musicChannel or effectsChannel after a call, because a
// later play may put another handle there; live, paused and volume read those copies. A file's
// place in this list is the index given to play.
const char* const kFiles[] = {
    "sounds/evolved.mp3",
    "sounds/main_menu_music.ogg",
    "sounds/deadline.ogg",
    "sounds/waves.ogg",
    "sounds/menu_nav_sound.mp3",
    "sounds/fire_normal.wav",
    "sounds/enemy_explode.ogg",
    "sounds/enemy_blue_spawn.ogg",
    "sounds/enemy_green_spawn.ogg",
    "sounds/enemy_purple_spawn.ogg",
    "sounds/enemy_orange_spawn.ogg",
};
// Indices 0 to 3 are music and 4 to 10 effects, so a track added to the list has to go before the
// effects, with this count raised.
constexpr int kMusicTracks = 4;

class SoundManagerTest : public KitFixture {
  protected:
    void SetUp() override {
        KitFixture::SetUp();
        enterEmptyFolder();
        std::filesystem::create_directory("sounds");
        // Long enough that nothing ends by itself while a test looks at it.
        for (int i = 0; i < 11; ++i)
            ASSERT_TRUE(testwav::writeTone(kFiles[i], i < kMusicTracks ? 4000 : 3000));
    }

    // The result code alone is the answer: a handle whose sound was stopped or replaced gives
    // something other than Ok, while a paused one still gives Ok.
    static bool live(const AudioChannel& channel) { return channel.isPlaying(nullptr) == AudioResult::Ok; }
    static bool paused(const AudioChannel& channel) {
        bool result = false;
        channel.getPaused(&result);
        return result;
    }
    static float volume(const AudioChannel& channel) {
        // No volume expected in these tests is negative, so a call that writes nothing cannot pass
        // for a real reading.
        float result = -1.0f;
        channel.getVolume(&result);
        return result;
    }
};

} // namespace

TEST_F(SoundManagerTest, LoadsElevenSoundsMusicAsLoopingStreamsThenEffects) {
    SoundManager manager;
    EXPECT_TRUE(headless.boxes.empty());
    EXPECT_FALSE(headless.closed);
    ASSERT_EQ(manager.sounds.size(), 11u);
    for (int i = 0; i < 11; ++i) {
        SCOPED_TRACE(kFiles[i]);
        ASSERT_NE(manager.sounds[i], nullptr);
        EXPECT_EQ(manager.sounds[i]->isStream(), i < kMusicTracks);
        EXPECT_EQ(manager.sounds[i]->loops(), i < kMusicTracks);
    }
}

// Taking each file away in turn also pins which path sits at which index.
TEST_F(SoundManagerTest, AFileThatWillNotLoadIsNamedInABoxAndClosesTheKit) {
    struct Case {
        int index;
        bool corrupt;
    };
    std::vector<Case> cases;
    for (int i = 0; i < 11; ++i)
        cases.push_back({i, false});
    // Index 5 runs twice: once with the file gone, and once with the file there but holding text,
    // which must end in the same box.
    cases.push_back({5, true});
    for (const Case& c : cases) {
        const std::string path = kFiles[c.index];
        SCOPED_TRACE(path + (c.corrupt ? " corrupt" : " missing"));
        c.corrupt ? testwav::writeBytes(path, "not a sound") : std::filesystem::remove(path);
        headless.boxes.clear();
        // Both records outlive a manager, so they are cleared to keep the previous case's box and
        // close request out of this one.
        headless.closed = false;
        {
            SoundManager manager;
            ASSERT_EQ(headless.boxes.size(), 1u);
            EXPECT_EQ(headless.boxes[0].title, "Unable to load sound");
            EXPECT_EQ(headless.boxes[0].text, "Unable to load file " + path + ". Kavoryn will now close.");
            EXPECT_EQ(headless.boxes[0].buttons, MessageButtons::Ok);
            EXPECT_TRUE(headless.closed);
            ASSERT_EQ(manager.sounds.size(), 11u);
            for (int i = 0; i < 11; ++i)
                EXPECT_EQ(manager.sounds[i] == nullptr, i == c.index) << "entry " << i;
            manager.play(c.index); // the empty entry plays nothing, quietly
            EXPECT_FALSE(live(c.index < kMusicTracks ? manager.musicChannel : manager.effectsChannel));
        }
        // The next case expects a single failure, so this file is made whole again once the
        // manager is gone.
        ASSERT_TRUE(testwav::writeTone(path, 3000));
    }
}

TEST_F(SoundManagerTest, MusicStartsOnlyWhenNoTrackIsLive) {
    SoundManager manager;
    manager.play(1);
    const AudioChannel menu = manager.musicChannel;
    ASSERT_TRUE(live(menu));

    // A new start would have replaced the stream and left `menu` stale.
    manager.play(1);
    manager.play(0);
    EXPECT_TRUE(live(menu)) << "a live track was restarted or replaced";

    manager.pauseMusic(true);
    manager.play(1);
    EXPECT_TRUE(live(menu)) << "a paused track counts as live";
    EXPECT_TRUE(paused(menu)) << "playing a track must not resume paused music";
    manager.pauseMusic(false);
    EXPECT_FALSE(paused(menu));

    manager.stopMusic();
    EXPECT_FALSE(live(menu));
    manager.play(0);
    EXPECT_TRUE(live(manager.musicChannel));
    EXPECT_FALSE(paused(manager.musicChannel));
    EXPECT_FLOAT_EQ(volume(manager.musicChannel), 1.0f);
    // The old handle must not come back to life now that another track plays.
    EXPECT_FALSE(live(menu));
}

TEST_F(SoundManagerTest, EachEffectLowersTheOneBeforeToHalfVolume) {
    SoundManager manager;
    manager.play(1);
    manager.play(5);
    const AudioChannel first = manager.effectsChannel;
    EXPECT_FLOAT_EQ(volume(first), 1.0f);
    manager.play(6);
    const AudioChannel second = manager.effectsChannel;
    // Sound 5 starts again while its first run still sounds, and gets a channel of its own. Only
    // the effect just before is lowered: the first goes 1.0, 0.5, 0.5, not on down to 0.25.
    manager.play(5);
    const AudioChannel third = manager.effectsChannel;

    struct Case {
        const char* name;
        AudioChannel channel;
        float volume;
    };
    const Case cases[] = {{"first effect", first, 0.5f},
                          {"second effect", second, 0.5f},
                          {"newest effect", third, 1.0f},
                          {"music", manager.musicChannel, 1.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(live(c.channel));
        EXPECT_FLOAT_EQ(volume(c.channel), c.volume);
    }
}

TEST_F(SoundManagerTest, StopAndPauseActOnTheMusicOnly) {
    SoundManager manager;
    manager.play(2);
    manager.play(7);
    manager.pauseMusic(true);
    EXPECT_TRUE(paused(manager.musicChannel));
    EXPECT_FALSE(paused(manager.effectsChannel));
    manager.stopMusic();
    EXPECT_FALSE(live(manager.musicChannel));
    EXPECT_TRUE(live(manager.effectsChannel));
    manager.update();
    EXPECT_TRUE(live(manager.effectsChannel));
}

TEST_F(SoundManagerTest, AnIndexOutsideTheTableThrows) {
    SoundManager manager;
    // Index 11 is one past the last entry and -1 lies before the first. An index inside the table
    // whose sound failed to load is silent instead.
    EXPECT_THROW(manager.play(11), std::out_of_range);
    EXPECT_THROW(manager.play(-1), std::out_of_range);
}
