// The page's audio functions (web/game/kavoryn-page.js), called by the browser build's mixer.
// Slots are the mixer's: kMusicSlot (-1) for the music, 0..n-1 for effects. Every call is safe
// without a page (under node): nothing sounds and every slot reads as stopped.
#pragma once

extern "C" {
int kvAudioOpen();                               // 1 when the page can play sound, else 0
int kvAudioLoad(const char* path);               // the file's number (> 0), decoded in the background
void kvAudioPlay(int sound, int slot, int loop); // replaces whatever the slot played
int kvAudioPlaying(int slot);                    // 1 while the slot's sound plays or is paused
void kvAudioPause(int slot, int paused);
void kvAudioVolume(int slot, float volume); // 0..1
float kvAudioGetVolume(int slot);
void kvAudioStop(int slot);
int kvAudioPaused(int slot);
void kvAudioStopAll();
void kvAudioMasterVolume(float volume); // the whole output, 0..1
}
