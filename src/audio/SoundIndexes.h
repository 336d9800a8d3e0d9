// SoundIndexes: the places of the eleven sounds in SoundManager's table, the only numbers anything
// passes to SoundManager::play. The four music tracks come first and always play on the music
// channel; from kFirstEffect on, the effects, on the effects channel.
#pragma once

constexpr int kEvolvedMusic = 0;      // "sounds/evolved.mp3": mode 0's track
constexpr int kMenuMusic = 1;         // "sounds/main_menu_music.ogg"
constexpr int kDeadlineMusic = 2;     // "sounds/deadline.ogg": mode 1's track
constexpr int kWavesMusic = 3;        // "sounds/waves.ogg": mode 2's track
constexpr int kNavigationClick = 4;   // "sounds/menu_nav_sound.mp3": a menu's selection moved
constexpr int kFireSound = 5;         // "sounds/fire_normal.wav": a volley
constexpr int kExplosionSound = 6;    // "sounds/enemy_explode.ogg": an enemy-side object removed
constexpr int kBlueSpawnSound = 7;    // "sounds/enemy_blue_spawn.ogg"
constexpr int kGreenSpawnSound = 8;   // "sounds/enemy_green_spawn.ogg": loaded, never played
constexpr int kPurpleSpawnSound = 9;  // "sounds/enemy_purple_spawn.ogg"
constexpr int kOrangeSpawnSound = 10; // "sounds/enemy_orange_spawn.ogg"

constexpr int kFirstEffect = kNavigationClick; // indexes below it are music tracks
constexpr int kSoundCount = 11;
