// Result codes and flags of the audio layer (AudioSystem, AudioSound, AudioChannel). Every call
// answers with a result; callers that do not care ignore it, exactly as they may.
#pragma once

enum class AudioResult {
    Ok,
    InvalidHandle, // a channel that never played, or whose playback stopped, finished or was replaced
    FileNotFound,  // createSound: the file cannot be opened
    Format,        // createSound: the file is not a sound the decoders know
    ChannelAlloc,  // playSound: no free channel
    Uninitialized, // a call before init() or after the system went away
};

// createSound modes (bit values as the game's sound table gives them).
constexpr unsigned kAudioLoopNormal = 0x02;   // loop forever
constexpr unsigned kAudioHardware = 0x20;     // an effect, decoded whole into memory
constexpr unsigned kAudioCreateStream = 0x80; // music, streamed from the file
constexpr unsigned kAudioInitNormal = 0;      // init flags
constexpr int kAudioChannelFree = -1;         // playSound: let the layer pick a free channel
