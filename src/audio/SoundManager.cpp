#include "audio/SoundManager.h"

#include "audio/SoundIndexes.h"
#include "platform/kit/Kit.h"
#include "platform/mixer/AudioSound.h"
#include "platform/mixer/AudioSystem.h"

namespace {

constexpr int kChannels = 32; // mixer channels for effects
constexpr float kMusicVolume = 1.0f;
constexpr float kEarlierEffectVolume = 0.5f; // an effect still sounding when the next one starts

// The table; index = position. Music first, then the effects.
const char* const kSoundFiles[kSoundCount] = {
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

} // namespace

SoundManager::SoundManager() {
    // A system that cannot start fails every load below, and that ends the game as a missing
    // file does.
    AudioSystem::create(system);
    system->init(kChannels, kAudioInitNormal, nullptr);
    int index = 0;
    for (const char* file : kSoundFiles)
        sounds.push_back(loadSound(file, index++ < kFirstEffect));
}

SoundManager::~SoundManager() {
    for (AudioSound* sound : sounds)
        if (sound != nullptr) // an entry whose file failed to load holds nothing
            sound->release();
}

AudioSound* SoundManager::loadSound(const std::string& path, bool stream) {
    unsigned mode = stream ? (kAudioLoopNormal | kAudioCreateStream) : kAudioHardware;
    AudioSound* sound = nullptr;
    if (system->createSound(path, mode, nullptr, &sound) != AudioResult::Ok) {
        kit().messageBox("Unable to load file " + path + ". Kavoryn will now close.", "Unable to load sound",
                         MessageButtons::Ok);
        kit().close();
    }
    return sound;
}

void SoundManager::play(int index) {
    if (index < kFirstEffect) {
        // A live track, even a paused one, stays on: switching music takes stopMusic first.
        if (musicChannel.isPlaying(nullptr) == AudioResult::Ok)
            return;
        musicChannel.setVolume(kMusicVolume);
        system->playSound(kAudioChannelFree, sounds.at(index), false, &musicChannel);
        return;
    }
    // The previous effect, if it still sounds, steps back for the new one at full volume.
    effectsChannel.setVolume(kEarlierEffectVolume);
    system->playSound(kAudioChannelFree, sounds.at(index), false, &effectsChannel);
}

void SoundManager::stopMusic() {
    musicChannel.stop();
}

void SoundManager::pauseMusic(bool paused) {
    musicChannel.setPaused(paused);
}

void SoundManager::update() {
    system->update();
}
