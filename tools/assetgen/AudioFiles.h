// AudioFiles: the three sound formats the game opens, written from float samples (-1..1).
// Every writer is deterministic: no dates, fixed Ogg serial numbers, no automatic ID3 tags.
#pragma once

#include <string>
#include <vector>

constexpr int kSampleRate = 44100;

// Interleaved when channels is 2. frames = samples.size() / channels.
struct Pcm {
    int channels = 1;
    std::vector<float> samples;
    std::size_t frames() const { return samples.size() / std::size_t(channels); }
    double seconds() const { return double(frames()) / kSampleRate; }
};

bool writeWav(const std::string& path, const Pcm& pcm);
// quality: libvorbisenc's VBR quality, -0.1..1 (0.3 is about 112 kb/s for stereo).
bool writeOgg(const std::string& path, const Pcm& pcm, float quality, int serial);
// A constant-bit-rate MP3 with a LAME tag in its first frame, so decoders can trim the encoder's
// delay and padding and the loop stays gapless.
bool writeMp3(const std::string& path, const Pcm& pcm, int kbps);

// Decodes an Ogg Vorbis file (to check what the game will hear); false if it cannot.
bool readOgg(const std::string& path, Pcm& out);
