// The audio layer run for real on SDL's dummy driver (and the disk driver where the mixed samples
// matter): loading, channel liveness through play, pause, stop and end, stale handles, looping.
#include "audio/TestWav.h"
#include "support/KitFixture.h"

#include "platform/mixer/AudioChannel.h"
#include "platform/mixer/AudioSound.h"
#include "platform/mixer/AudioSystem.h"

#include <SDL_mixer.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <thread>

namespace {

// Tests tell streams from effects by the kAudioCreateStream bit; effects are loaded with
// kAudioHardware alone.
constexpr unsigned kStream = kAudioCreateStream;
constexpr unsigned kLoopingStream = kAudioCreateStream | kAudioLoopNormal;

// Sets an environment variable for the scope and puts the old value back.
class ScopedEnv {
  public:
    // Copies the old value into a string before setenv, because the pointer from getenv may no
    // longer be valid once the variable changes. Only the pointer to the name is kept, so the name
    // must outlive the object; a string literal does.
    ScopedEnv(const char* name, const std::string& value) : name(name) {
        if (const char* old = std::getenv(name))
            saved = old;
        setenv(name, value.c_str(), 1);
    }
    // An empty `saved` means the variable did not exist, so it is removed again rather than left
    // set to an empty string.
    ~ScopedEnv() { saved ? setenv(name, saved->c_str(), 1) : unsetenv(name); }

  private:
    const char* name;
    std::optional<std::string> saved;
};

// Gives each test an empty folder and at most one mixer at a time. Sounds loaded through tone()
// are raw pointers that the fixture releases, so tests normally only start the mixer, load and
// play.
class AudioLayer : public KitFixture {
  protected:
    void SetUp() override {
        KitFixture::SetUp();
        folder = enterEmptyFolder();
    }
    // Also runs when an assertion ended the test early. After a test that called stopMixer()
    // itself it finds an empty list and a null system, and does nothing more to either.
    void TearDown() override {
        stopMixer();
        KitFixture::TearDown();
    }

    // The audio driver is chosen while the mixer opens, so a test that wants another driver must
    // have its ScopedEnv objects in place before calling this.
    void startMixer(int channels = 32) {
        ASSERT_EQ(AudioSystem::create(system), AudioResult::Ok);
        ASSERT_EQ(system->init(channels, kAudioInitNormal, nullptr), AudioResult::Ok);
    }
    // Sounds go before the mixer, as the layer asks.
    void stopMixer() {
        for (AudioSound* sound : loaded)
            sound->release();
        // Emptied so that a second call, such as the one from TearDown, does not release the same
        // sounds twice.
        loaded.clear();
        system.reset();
    }

    // A tone of `ms` written to `name` and loaded with `mode`; released by the fixture.
    AudioSound* tone(const std::string& name, int ms, unsigned mode) {
        // EXPECT rather than ASSERT, since the fatal form can only be used in functions returning
        // void. After a failure the caller may get null and has to check where it matters.
        EXPECT_TRUE(testwav::writeTone(name, ms));
        AudioSound* sound = nullptr;
        EXPECT_EQ(system->createSound(name, mode, nullptr, &sound), AudioResult::Ok) << name;
        // Null stays out of the list because stopMixer() calls release() on every entry.
        if (sound != nullptr)
            loaded.push_back(sound);
        return sound;
    }

    // Lets the system pick a free channel and expects success. A test that expects playSound to
    // fail must call it directly, as the third effect in
    // EffectsTakeFreeChannelsAndStartAtFullVolume does.
    AudioChannel play(AudioSound* sound, bool paused = false) {
        AudioChannel channel;
        EXPECT_EQ(system->playSound(kAudioChannelFree, sound, paused, &channel), AudioResult::Ok);
        return channel;
    }

    // Polls until the playback is no longer live or `boundMs` passed; answers the last result.
    static AudioResult waitForEnd(const AudioChannel& channel, int boundMs) {
        // Asks once before sleeping, so a playback already over returns at once. A bound of 600
        // allows up to 120 sleeps of 5 ms; the real wait can be longer, as a sleep may overrun. Ok
        // as the answer means still live at the bound, and a paused playback counts as live.
        AudioResult result = channel.isPlaying(nullptr);
        for (int waited = 0; waited < boundMs && result == AudioResult::Ok; waited += 5) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            result = channel.isPlaying(nullptr);
        }
        return result;
    }

    std::filesystem::path folder;
    // Null before startMixer() and again after stopMixer(); one test may go through several mixers
    // in turn.
    std::unique_ptr<AudioSystem> system;
    // Sounds still to be released by stopMixer(). A test that releases one itself must take it out
    // of here first.
    std::vector<AudioSound*> loaded;
};

} // namespace

TEST_F(AudioLayer, LoadingAMissingOrUndecodableFileFailsWithNoSound) {
    startMixer();
    ASSERT_TRUE(testwav::writeTone("good.wav", 100));
    std::ifstream good("good.wav", std::ios::binary);
    // Sized beforehand so that read() has 30 bytes to write into. A plain PCM WAV header takes 44
    // bytes, so this piece begins like a real file but stops before any sample.
    std::string header(30, '\0');
    good.read(header.data(), 30);
    ASSERT_TRUE(testwav::writeBytes("text.ogg", "this is not a sound at all, only some words\n"));
    ASSERT_TRUE(testwav::writeBytes("cut.wav", header));
    ASSERT_TRUE(testwav::writeBytes("empty.mp3", ""));
    ASSERT_TRUE(testwav::writeBytes("tiny.wav", "not a sound")); // short enough to take another path

    struct Case {
        const char* path;
        unsigned mode;
        AudioResult expected;
    };
    // Each kind of bad file is tried both as a stream and as an effect. Only an absent file
    // answers FileNotFound; one that exists but cannot be decoded answers Format.
    const Case cases[] = {
        {"missing.ogg", kLoopingStream, AudioResult::FileNotFound},
        {"missing.wav", kAudioHardware, AudioResult::FileNotFound},
        {"text.ogg", kLoopingStream, AudioResult::Format},
        {"text.ogg", kAudioHardware, AudioResult::Format},
        {"cut.wav", kStream, AudioResult::Format},
        {"cut.wav", kAudioHardware, AudioResult::Format},
        {"empty.mp3", kStream, AudioResult::Format},
        {"empty.mp3", kAudioHardware, AudioResult::Format},
        {"tiny.wav", kStream, AudioResult::Format},
        {"tiny.wav", kAudioHardware, AudioResult::Format},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + (c.mode & kAudioCreateStream ? " as a stream" : " as an effect"));
        // The address only serves as a non-null start value and is never dereferenced. If
        // createSound left the pointer alone on failure, the null check below would catch it.
        AudioSound* sound = reinterpret_cast<AudioSound*>(&good); // must be overwritten
        EXPECT_EQ(system->createSound(c.path, c.mode, nullptr, &sound), c.expected);
        EXPECT_EQ(sound, nullptr);
    }
}

// tone() writes the same kind of data whatever the name, so the .mp3 and .ogg names here disagree
// with the contents, and loading succeeds only if the name is not believed.
TEST_F(AudioLayer, FormatComesFromTheContentNotTheExtension) {
    startMixer();
    AudioSound* music = tone("music.mp3", 100, kLoopingStream);
    AudioSound* once = tone("once.ogg", 100, kStream);
    AudioSound* effect = tone("effect.ogg", 100, kAudioHardware);
    ASSERT_TRUE(music && once && effect);
    EXPECT_TRUE(music->isStream());
    EXPECT_TRUE(music->loops());
    EXPECT_TRUE(once->isStream());
    EXPECT_FALSE(once->loops());
    EXPECT_FALSE(effect->isStream());
}

TEST_F(AudioLayer, CallsBeforeInitFailWithoutTouchingAnything) {
    ASSERT_EQ(AudioSystem::create(system), AudioResult::Ok);
    ASSERT_TRUE(testwav::writeTone("a.wav", 100));
    AudioSound* sound = nullptr;
    EXPECT_EQ(system->createSound("a.wav", kAudioHardware, nullptr, &sound), AudioResult::Uninitialized);
    EXPECT_EQ(sound, nullptr);
    AudioChannel channel;
    // The null sound is deliberate: the answer must be Uninitialized, so the missing init has to
    // be noticed before the sound is looked at.
    EXPECT_EQ(system->playSound(kAudioChannelFree, nullptr, false, &channel), AudioResult::Uninitialized);
    // Without a running mixer only the failure is pinned down, not which error code it gives.
    EXPECT_NE(channel.isPlaying(nullptr), AudioResult::Ok);
    EXPECT_NE(channel.stop(), AudioResult::Ok);
    EXPECT_EQ(system->update(), AudioResult::Uninitialized);
}

TEST_F(AudioLayer, EffectsTakeFreeChannelsAndStartAtFullVolume) {
    // Two channels, so that two plays use up the mixer and the third must be refused.
    startMixer(2);
    AudioSound* effect = tone("long.wav", 3000, kAudioHardware);
    ASSERT_NE(effect, nullptr);
    AudioChannel first = play(effect);
    AudioChannel second = play(effect);
    EXPECT_EQ(first.isPlaying(nullptr), AudioResult::Ok);
    EXPECT_EQ(second.isPlaying(nullptr), AudioResult::Ok);

    AudioChannel third;
    EXPECT_EQ(system->playSound(kAudioChannelFree, effect, false, &third), AudioResult::ChannelAlloc);
    EXPECT_EQ(third.isPlaying(nullptr), AudioResult::InvalidHandle);

    // The freed channel is reused, and its new effect does not inherit the lowered volume.
    first.setVolume(0.25f);
    // With `second` still live this is the only free channel, so the next play has to land on it.
    // An inherited volume would read 0.25 instead of 1.
    first.stop();
    AudioChannel fourth = play(effect);
    float volume = 0.0f;
    EXPECT_EQ(fourth.getVolume(&volume), AudioResult::Ok);
    EXPECT_FLOAT_EQ(volume, 1.0f);
    EXPECT_EQ(second.isPlaying(nullptr), AudioResult::Ok);
}

// isPlaying answers two questions: the result says whether the handle is still live, the flag
// whether sound is advancing. A paused playback is therefore Ok with false, and a stopped one
// InvalidHandle with false.
TEST_F(AudioLayer, PlaybackIsLiveWhilePlayingOrPausedAndDeadOnceStopped) {
    startMixer();
    struct Case {
        const char* name;
        unsigned mode;
    };
    for (const Case& c : {Case{"effect", kAudioHardware}, Case{"stream", kLoopingStream}}) {
        SCOPED_TRACE(c.name);
        AudioSound* sound = tone(std::string(c.name) + ".wav", 3000, c.mode);
        ASSERT_NE(sound, nullptr);
        AudioChannel channel = play(sound);
        bool playing = false, paused = true;
        EXPECT_EQ(channel.isPlaying(&playing), AudioResult::Ok);
        EXPECT_TRUE(playing);

        EXPECT_EQ(channel.setPaused(true), AudioResult::Ok);
        EXPECT_EQ(channel.isPlaying(&playing), AudioResult::Ok);
        EXPECT_FALSE(playing);
        EXPECT_EQ(channel.getPaused(&paused), AudioResult::Ok);
        EXPECT_TRUE(paused);

        EXPECT_EQ(channel.setPaused(false), AudioResult::Ok);
        EXPECT_EQ(channel.isPlaying(&playing), AudioResult::Ok);
        EXPECT_TRUE(playing);

        EXPECT_EQ(channel.stop(), AudioResult::Ok);
        EXPECT_EQ(channel.isPlaying(&playing), AudioResult::InvalidHandle);
        // The flag was true after the resume above, so false here shows that a dead handle still
        // writes it.
        EXPECT_FALSE(playing);
        EXPECT_EQ(channel.stop(), AudioResult::InvalidHandle);

        AudioChannel startedPaused = play(sound, true);
        EXPECT_EQ(startedPaused.isPlaying(&playing), AudioResult::Ok);
        EXPECT_FALSE(playing);
        startedPaused.stop();
    }
}

TEST_F(AudioLayer, OnlyALoopingStreamOutlivesItsLength) {
    startMixer();
    struct Case {
        const char* name;
        unsigned mode;
        bool live;
    };
    const Case cases[] = {
        {"effect", kAudioHardware, false},
        {"stream", kStream, false},
        {"looping stream", kLoopingStream, true},
    };
    // The two finite sounds leave the wait as soon as they end, while the looping stream uses up
    // the whole bound and is still Ok.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AudioChannel channel = play(tone(std::string(c.name) + ".wav", 50, c.mode));
        // Twelve times the sound's length: plenty for a real-time driver to reach its end.
        AudioResult after = waitForEnd(channel, 600);
        EXPECT_EQ(after, c.live ? AudioResult::Ok : AudioResult::InvalidHandle);
        // Needed for the looping stream, which would otherwise play on; for the others the handle
        // is already dead and the result is ignored.
        channel.stop();
    }
}

// Builds handles whose channel or stream has since been taken over, then tries to change playback
// through them. A handle that went by channel alone would reach the newer sound.
TEST_F(AudioLayer, DeadHandlesNeverTouchTheSoundsPlayingNow) {
    startMixer();
    AudioSound* effect = tone("effect.wav", 3000, kAudioHardware);
    AudioSound* music = tone("music.wav", 3000, kLoopingStream);
    ASSERT_TRUE(effect && music);

    AudioChannel oldEffect = play(effect);
    oldEffect.stop();
    AudioChannel newEffect = play(effect); // the first free channel: the one oldEffect had
    AudioChannel oldMusic = play(music);
    AudioChannel newMusic = play(music); // replaces the stream

    struct Case {
        const char* name;
        AudioChannel handle;
    };
    const Case cases[] = {
        {"never played", AudioChannel()}, {"stopped effect", oldEffect}, {"replaced stream", oldMusic}};
    for (Case c : cases) {
        SCOPED_TRACE(c.name);
        // Starts true so that the false expected below must have been written by the call.
        bool playing = true;
        EXPECT_EQ(c.handle.isPlaying(&playing), AudioResult::InvalidHandle);
        EXPECT_FALSE(playing);
        EXPECT_EQ(c.handle.setVolume(0.1f), AudioResult::InvalidHandle);
        EXPECT_EQ(c.handle.setPaused(true), AudioResult::InvalidHandle);
        EXPECT_EQ(c.handle.stop(), AudioResult::InvalidHandle);
    }
    // The newer playbacks must have come through the loop above untouched: a stray setVolume would
    // show as 0.1, a stray pause or stop as not playing.
    for (const AudioChannel& now : {newEffect, newMusic}) {
        bool playing = false;
        float volume = 0.0f;
        EXPECT_EQ(now.isPlaying(&playing), AudioResult::Ok);
        EXPECT_TRUE(playing);
        EXPECT_EQ(now.getVolume(&volume), AudioResult::Ok);
        EXPECT_FLOAT_EQ(volume, 1.0f);
    }
}

TEST_F(AudioLayer, ReleasingAPlayingSoundStopsIt) {
    startMixer();
    for (unsigned mode : {kAudioHardware, kLoopingStream}) {
        SCOPED_TRACE(mode == kAudioHardware ? "effect" : "stream");
        AudioSound* sound = tone("long.wav", 3000, mode);
        AudioChannel channel = play(sound);
        // tone() appended this sound last, so pop_back removes exactly it. Left in the list, it
        // would be released a second time by stopMixer().
        loaded.pop_back();
        EXPECT_EQ(sound->release(), AudioResult::Ok);
        EXPECT_EQ(channel.isPlaying(nullptr), AudioResult::InvalidHandle);
    }
}

TEST_F(AudioLayer, AHandleDiesWithItsMixerAndStaysDeadInTheNext) {
    startMixer();
    AudioChannel before = play(tone("a.wav", 3000, kAudioHardware));
    stopMixer();
    EXPECT_NE(before.isPlaying(nullptr), AudioResult::Ok);

    startMixer();
    AudioChannel now = play(tone("b.wav", 3000, kAudioHardware)); // same first channel
    // The new playback sits on the same channel as the old one, so the old handle must be told
    // apart by more than its channel number, even across mixers.
    EXPECT_EQ(before.isPlaying(nullptr), AudioResult::InvalidHandle);
    EXPECT_EQ(before.setPaused(true), AudioResult::InvalidHandle);
    bool playing = false;
    EXPECT_EQ(now.isPlaying(&playing), AudioResult::Ok);
    EXPECT_TRUE(playing);
}

TEST_F(AudioLayer, FallsBackToASilentOutputWhenNoDeviceOpens) {
    {
        // SDL opens the driver named in this variable, so an unknown name makes opening fail.
        // startMixer() still expects Ok from init, which is the fallback at work.
        ScopedEnv driver("SDL_AUDIODRIVER", "no-such-driver");
        startMixer();
        EXPECT_TRUE(system->silent());
        AudioChannel channel = play(tone("a.wav", 3000, kAudioHardware));
        EXPECT_EQ(channel.isPlaying(nullptr), AudioResult::Ok);
        stopMixer();
    }
    // The fallback is not remembered: the next mixer opens the driver it is asked for.
    ScopedEnv driver("SDL_AUDIODRIVER", "disk");
    ScopedEnv file("SDL_DISKAUDIOFILE", (folder / "after.raw").string());
    // The disk driver waits this many milliseconds between writes; zero lets the mix run faster
    // than real time.
    ScopedEnv delay("SDL_DISKAUDIODELAY", "0");
    startMixer();
    EXPECT_FALSE(system->silent());
    EXPECT_TRUE(std::filesystem::exists(folder / "after.raw"));
    stopMixer();
}

// The mixed output as the disk driver wrote it: the mixer runs in float, and SDL hands the
// device the same format when the device takes any (as the disk driver does).
std::vector<float> readFloatCapture(const std::string& path) {
    // A file that cannot be opened gives an empty vector, which callers must rule out before
    // judging loudness. Bytes are taken as floats in the machine's own order, and an incomplete
    // one at the end is dropped.
    std::ifstream in(path, std::ios::binary);
    std::vector<float> samples;
    float sample = 0;
    while (in.read(reinterpret_cast<char*>(&sample), sizeof sample))
        samples.push_back(sample);
    return samples;
}

TEST_F(AudioLayer, TheDiskDriverReceivesTheMixedSound) {
    const std::string output = (folder / "mix.raw").string();
    {
        ScopedEnv driver("SDL_AUDIODRIVER", "disk");
        ScopedEnv file("SDL_DISKAUDIOFILE", output);
        ScopedEnv delay("SDL_DISKAUDIODELAY", "0");
        startMixer();
        // On the silent fallback no capture would be written, so the checks on the file would mean
        // nothing.
        ASSERT_FALSE(system->silent());
        AudioChannel channel = play(tone("a.wav", 200, kAudioHardware));
        EXPECT_EQ(waitForEnd(channel, 3000), AudioResult::InvalidHandle);
        stopMixer(); // closes the file
    }
    // Read only after stopMixer(), once the driver has written everything and closed the file.
    const std::vector<float> samples = readFloatCapture(output);
    ASSERT_FALSE(samples.empty()) << output;
    float loudest = 0;
    for (float s : samples)
        loudest = std::max(loudest, std::fabs(s));
    EXPECT_GT(loudest, 0.4f) << "the half-scale tone should reach the output";
    EXPECT_LT(loudest, 0.55f) << "and pass the limiter unchanged";
}

TEST_F(AudioLayer, ManyLoudSoundsAtOnceNeverReachFullScale) {
    const std::string output = (folder / "loud.raw").string();
    {
        ScopedEnv driver("SDL_AUDIODRIVER", "disk");
        ScopedEnv file("SDL_DISKAUDIOFILE", output);
        ScopedEnv delay("SDL_DISKAUDIODELAY", "0");
        startMixer();
        AudioSound* loud = tone("loud.wav", 300, kAudioHardware);
        // Twenty half-scale tones in phase: ten times full scale before the limiter.
        std::vector<AudioChannel> channels;
        // All twenty fit in the default 32 channels, so every play() succeeds; with fewer than
        // twenty channels its own check would fail.
        for (int i = 0; i < 20; ++i)
            channels.push_back(play(loud));
        for (const AudioChannel& c : channels)
            waitForEnd(c, 3000);
        stopMixer();
    }
    const std::vector<float> samples = readFloatCapture(output);
    ASSERT_FALSE(samples.empty()) << output;
    float loudest = 0;
    for (float s : samples)
        loudest = std::max(loudest, std::fabs(s));
    // The two bounds work together: the upper one fails if the mix gets past the limiter
    // unreduced, the lower one if it is turned down too far.
    EXPECT_LE(loudest, 0.95f) << "nothing reaches full scale";
    EXPECT_GT(loudest, 0.85f) << "the loud mix is held just under it, not silenced";
}

TEST_F(AudioLayer, MasterVolumeMutesTheWholeMixAndHoldsWithoutAMixer) {
    // The level belongs to the library, so it is set and read back with no system open too.
    struct Case {
        float volume;
        int level;
    };
    // Volumes outside 0 to 1 are clamped: -0.5 gives level 0 and 3.0 gives MIX_MAX_VOLUME, while
    // 0.5 gives half of it.
    const Case cases[] = {
        {0.0f, 0}, {1.0f, MIX_MAX_VOLUME}, {0.5f, MIX_MAX_VOLUME / 2}, {-0.5f, 0}, {3.0f, MIX_MAX_VOLUME}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "volume " << c.volume);
        AudioSystem::setMasterVolume(c.volume);
        // A negative argument only asks SDL_mixer for the level and leaves it unchanged.
        EXPECT_EQ(Mix_MasterVolume(-1), c.level);
    }

    const std::string output = (folder / "muted.raw").string();
    // Set before the mixer opens, so the level must also survive the opening to mute the capture.
    AudioSystem::setMasterVolume(0.0f);
    {
        ScopedEnv driver("SDL_AUDIODRIVER", "disk");
        ScopedEnv file("SDL_DISKAUDIOFILE", output);
        ScopedEnv delay("SDL_DISKAUDIODELAY", "0");
        startMixer();
        AudioChannel channel = play(tone("a.wav", 200, kAudioHardware));
        EXPECT_EQ(waitForEnd(channel, 3000), AudioResult::InvalidHandle) << "muted sounds still play out";
        stopMixer();
    }
    AudioSystem::setMasterVolume(1.0f); // later tests expect the library's default
    const std::vector<float> samples = readFloatCapture(output);
    // Essential here: with no samples `loudest` would stay 0 and the silence check below would
    // pass on nothing.
    ASSERT_FALSE(samples.empty()) << output;
    float loudest = 0;
    for (float s : samples)
        loudest = std::max(loudest, std::fabs(s));
    EXPECT_EQ(loudest, 0.0f) << "a muted mix reaches the output silent";
}
