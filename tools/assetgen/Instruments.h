// Instruments: the voices of the music, each rendering one note (or hit) into a mono buffer.
// Notes are MIDI numbers; seconds is how long the note is held (the release rings on after it).
#pragma once

#include "Synth.h"

#include <cstdint>

namespace instrument {

Buffer kick(float punch = 1.0f); // a sine dropping from ~150 Hz with a click on top
Buffer snare(std::uint64_t seed, float tone = 1.0f);
Buffer clap(std::uint64_t seed);
Buffer hat(std::uint64_t seed, bool open);
Buffer tick(double note); // a dry woodblock-like tick, for clocks

// Detuned saw stack through a soft lowpass; brightness 0..1 opens the filter.
Buffer pad(const std::vector<double>& notes, double seconds, float brightness, std::uint64_t seed);
// Saw and sub square through an enveloped resonant lowpass.
Buffer bass(double note, double seconds, float drive, float cutoff);
// A short plucked tone (arpeggios): fast filter decay.
Buffer pluck(double note, double seconds, float brightness, Wave wave = Wave::Saw);
// A singing lead: two detuned saws or pulses, delayed vibrato, gentle filter.
Buffer lead(double note, double seconds, float brightness, Wave wave = Wave::Saw);
// A soft FM bell.
Buffer bell(double note, double seconds);
// A noise sweep rising (up) or falling over the given time.
Buffer sweep(double seconds, bool up, std::uint64_t seed);

} // namespace instrument
