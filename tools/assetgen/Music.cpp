/*
 * Writes four pieces as code: each composer walks its bars, renders single notes with the
 * instrument voices and places them on a Song, then returns the mixdown. Positions are absolute
 * beats, with four to the bar (bar * 4 + beat), while the voices take lengths in seconds, so
 * lengths are multiplied by beatSeconds(). Bar ranges switch layers on and off to form sections,
 * and melodies are laid over them afterwards by phrase(). Noise seeds are built from bar and step
 * numbers, which varies the hits yet keeps them repeatable.
 */
#include "Music.h"

#include "Instruments.h"
#include "Song.h"

#include <functional>

using namespace instrument;

namespace {

// Tones are listed from low to high; arpeggio() needs that order to rise, and some callers pick a
// tone by index.
struct Chord {
    double root;               // MIDI note of the bass root
    std::vector<double> tones; // chord tones for pads and arpeggios (mid register)
};

// A beat may exceed 4, so a phrase can span bars: beat 19.5 of a phrase starting at bar 8 lands on
// beat 51.5 of the song.
struct Note {
    double beat;   // within its phrase
    double pitch;  // MIDI
    double length; // beats
};

// Plays a phrase of notes starting at a bar with the given voice.
void phrase(Song& song, int bar, const std::vector<Note>& notes,
            const std::function<Buffer(double, double)>& voice, float gain, float pan, float reverb,
            float delay, double transpose = 0) {
    for (const Note& n : notes)
        song.place(voice(n.pitch + transpose, n.length * song.beatSeconds()), bar * 4 + n.beat, gain, pan,
                   reverb, delay);
}

// Arpeggiates a chord in steps of `step` beats across one bar: up, then back down.
void arpeggio(Song& song, int bar, const Chord& c, double step, float brightness, float gain, float reverb,
              float delay, double octave = 12, Wave wave = Wave::Saw) {
    // The sequence is the chord, the chord an octave up, then that upper octave downwards without
    // its lowest tone. {57, 60, 64} becomes 57 60 64 69 72 76 76 72, so the top note sounds twice.
    std::vector<double> seq = c.tones;
    for (double t : c.tones)
        seq.push_back(t + 12);
    for (int i = int(c.tones.size()) - 1; i > 0; --i)
        seq.push_back(c.tones[i] + 12);
    // Adding 0.5 rounds to the nearest count, so a step that is not exact in binary does not lose
    // its last note.
    const int steps = int(4 / step + 0.5);
    for (int s = 0; s < steps; ++s) {
        // The sequence restarts with every bar and wraps when it is shorter than the bar: 16 steps
        // play the 8 notes of a triad twice. The chord must have at least one tone.
        const double pitch = seq[s % seq.size()] + octave;
        const float pan = (s % 2 ? 0.35f : -0.35f);
        // Notes are held for 80% of a step, which leaves them slightly detached.
        song.place(pluck(pitch, step * song.beatSeconds() * 0.8, brightness, wave), bar * 4 + s * step, gain,
                   pan, reverb, delay);
    }
}

} // namespace

// Three eight-bar sections over an eight-bar chord cycle, so each section hears the whole
// progression once. No pump is set here, as there are no kicks.
Pcm composeMenuTheme() {
    Song song(80, 24);
    // D minor, slow: Dm9, Bbmaj7, Fmaj7, Csus2, two bars each.
    const Chord prog[4] = {
        {38, {62, 65, 69, 72, 76}}, {34, {62, 65, 69, 70}}, {41, {60, 64, 65, 69}}, {36, {60, 62, 67, 72}}};
    const std::vector<Note> melody = {{0, 69, 2},  {2, 72, 1},    {3, 74, 1},      {4, 76, 3},
                                      {7, 74, 1},  {8, 72, 2},    {10, 69, 2},     {12, 67, 4},
                                      {16, 69, 2}, {18, 72, 1.5}, {19.5, 74, 0.5}, {20, 77, 3},
                                      {23, 76, 1}, {24, 74, 2},   {26, 72, 2},     {28, 69, 4}};
    for (int bar = 0; bar < 24; ++bar) {
        const Chord& c = prog[(bar / 2) % 4];
        const int section = bar / 8; // 0 drift, 1 melody, 2 glow
        // Chords last two bars, so pads and bass start on even bars only.
        if (bar % 2 == 0) {
            const float bright = section == 2 ? 0.45f : 0.28f;
            // The same chord is rendered twice with different seeds and panned left and right;
            // with equal seeds the pair would lose its width.
            song.place(pad(c.tones, 2 * 4 * song.beatSeconds(), bright, 100 + bar), bar * 4, 0.22f, -0.5f,
                       0.7f, 0.0f);
            song.place(pad(c.tones, 2 * 4 * song.beatSeconds(), bright, 200 + bar), bar * 4, 0.22f, 0.5f,
                       0.7f, 0.0f);
            // Held for 7 of the 8 beats, so the bass lets go before the next root.
            if (section > 0)
                song.place(bass(c.root, 7 * song.beatSeconds(), 0.0f, 300), bar * 4, 0.22f, 0.0f, 0.1f, 0.0f);
        }
        // Bells: a few chord tones high up, placed sparsely so they float.
        const double bellBeats[3] = {0, 1.5, 3};
        for (int k = 0; k < 3; ++k) {
            if (section == 0 && k == 1 && bar % 2)
                continue;
            // The index moves with bar and bell, so the pattern shifts over the chord: bar 0 picks
            // tones 0, 2 and 4, sounding 74, 81 and 88.
            const double pitch = c.tones[(bar * 3 + k * 2) % c.tones.size()] + 12;
            song.place(bell(pitch, 1.5), bar * 4 + bellBeats[k], 0.16f, k == 1 ? 0.6f : -0.4f, 0.8f, 0.5f);
        }
        // Eight steps per bar on chords of four or five tones end before the sequence turns, so
        // this arpeggio only rises.
        if (section == 2)
            arpeggio(song, bar, c, 0.5, 0.35f, 0.1f, 0.5f, 0.6f, 0, Wave::Triangle);
        // A whisper of a shaker on the off-beats once the melody has arrived.
        if (section > 0 && bar < 22)
            for (int b = 0; b < 4; ++b)
                song.place(hat(400 + bar * 4 + b, false), bar * 4 + b + 0.5, 0.05f, 0.3f, 0.4f);
    }
    // The melody is 32 beats long, so the second pass begins as the first ends and closes exactly
    // at bar 24.
    for (int start : {8, 16})
        phrase(
            song, start, melody, [](double p, double s) { return lead(p, s, 0.35f, Wave::Triangle); }, 0.22f,
            0.1f, 0.6f, 0.45f);
    MixSettings mix;
    mix.roomSize = 0.88f;
    mix.reverbReturn = 0.8f;
    mix.delayBeats = 0.75;
    mix.delayFeedback = 0.45f;
    mix.targetRmsDb = -21.0f;
    return song.mixdown(mix);
}

// Bars 0-3 and 32-35 are the thinner intro and outro, 20-23 the breakdown without drums or bass,
// and 24-31 the full section. The hook is four bars long, matching the chord cycle, so it can
// start at any multiple of four.
Pcm composeEvolved() {
    Song song(128, 36);
    song.setPump(0.6f);
    // A minor: Am, F, C, G, a bar each.
    const Chord prog[4] = {{45, {57, 60, 64}}, {41, {57, 60, 65}}, {48, {55, 60, 64}}, {43, {55, 59, 62}}};
    const std::vector<Note> hook = {{0, 76, 1.5},   {1.5, 74, 0.5},  {2, 72, 1}, {3, 71, 1},  {4, 72, 1.5},
                                    {5.5, 69, 2.5}, {8, 67, 1},      {9, 69, 1}, {10, 72, 1}, {11, 74, 1},
                                    {12, 71, 1.5},  {13.5, 72, 0.5}, {14, 74, 2}};
    for (int bar = 0; bar < 36; ++bar) {
        const Chord& c = prog[bar % 4];
        const bool breakdown = bar >= 20 && bar < 24;
        const bool intro = bar < 4 || bar >= 32;
        const bool full = bar >= 24 && bar < 32;
        if (!breakdown) {
            for (int b = 0; b < 4; ++b)
                song.place(kick(1.0f), bar * 4 + b, 0.9f, 0.0f);
            for (int e = 0; e < 8; ++e) { // rolling bass: root on the beat, octave on the off-beat
                const double pitch = c.root + (e % 2 ? 12 : 0);
                // The note is held for 0.4 of a beat in a half-beat slot, leaving a small gap
                // before the next.
                song.place(bass(pitch, 0.4 * song.beatSeconds(), 0.4f, full ? 1800 : 1200), bar * 4 + e * 0.5,
                           0.3f, 0.0f, 0.0f, 0.0f, true);
            }
            for (int e = 0; e < 4; ++e)
                song.place(hat(1000 + bar * 8 + e, false), bar * 4 + e + 0.5, 0.35f, 0.25f);
        }
        if (!intro && !breakdown) {
            song.place(clap(2000 + bar), bar * 4 + 1, 0.6f, -0.05f, 0.25f);
            song.place(clap(2100 + bar), bar * 4 + 3, 0.6f, 0.05f, 0.25f);
            // Eight quiet hats on the sixteenths between the eighths: beats 0.25, 0.75, 1.25 and
            // so on.
            for (int s = 0; s < 16; s += 2)
                song.place(hat(3000 + bar * 16 + s, false), bar * 4 + s * 0.25 + 0.25, 0.16f, -0.3f);
        }
        if (full)
            song.place(hat(4000 + bar, true), bar * 4 + 3.5, 0.16f, 0.3f, 0.2f);
        arpeggio(song, bar, c, 0.25, breakdown ? 0.5f : 0.7f, intro ? 0.26f : 0.32f, 0.2f, 0.3f);
        // Pads enter at bar 12 and stay to the end, louder and brighter in the breakdown. The last
        // argument turns false there, where no kicks play.
        if (bar >= 12 || breakdown)
            song.place(pad(c.tones, 4 * song.beatSeconds(), breakdown ? 0.5f : 0.35f, 5000 + bar), bar * 4,
                       breakdown ? 0.3f : 0.18f, 0.0f, 0.5f, 0.0f, !breakdown);
    }
    auto leadVoice = [](double p, double s) { return lead(p, s, 0.6f); };
    for (int start : {12, 16})
        phrase(song, start, hook, leadVoice, 0.4f, -0.1f, 0.3f, 0.35f);
    // In the breakdown the bell takes over the hook, so the tune carries on while the beat is
    // gone.
    phrase(
        song, 20, hook, [](double p, double s) { return bell(p, s); }, 0.2f, 0.2f, 0.6f, 0.5f);
    for (int start : {24, 28})
        phrase(song, start, hook, leadVoice, 0.36f, 0.1f, 0.3f, 0.35f, 12);
    // Eight beats from bar 22, so the sweep peaks just as the full section starts at bar 24.
    song.place(sweep(2 * 4 * song.beatSeconds(), true, 77), 22 * 4, 0.22f, 0.0f, 0.4f);
    song.place(sweep(2 * song.beatSeconds(), false, 78), 20 * 4, 0.2f, 0.0f, 0.4f);
    MixSettings mix;
    mix.delayBeats = 0.75;
    mix.delayFeedback = 0.35f;
    mix.reverbReturn = 0.35f;
    return song.mixdown(mix);
}

// Drums and bass run until the breakdown in bars 24-31, then return with doubled hats from bar 32.
// The clock ticks through every bar, so the pulse holds even when the drums stop.
Pcm composeDeadline() {
    Song song(170, 48);
    song.setPump(0.3f);
    // E minor with a major V for urgency: Em, C, D, B.
    const Chord prog[4] = {{40, {64, 67, 71}}, {36, {64, 67, 72}}, {38, {62, 66, 69}}, {35, {63, 66, 71}}};
    const std::vector<Note> motif = {
        {0, 76, 0.5},   {0.5, 79, 0.5}, {1, 83, 0.5},    {1.5, 79, 0.5}, {2, 76, 0.5},  {3, 78, 0.5},
        {3.5, 79, 0.5}, {4, 76, 0.5},   {4.5, 79, 0.5},  {5, 84, 1},     {6, 83, 0.5},  {6.5, 79, 0.5},
        {7, 76, 0.5},   {8, 74, 0.5},   {8.5, 78, 0.5},  {9, 81, 1},     {10, 78, 0.5}, {10.5, 74, 0.5},
        {11, 78, 0.5},  {12, 75, 0.5},  {12.5, 78, 0.5}, {13, 83, 1},    {14, 81, 1},   {15, 78, 1}};
    for (int bar = 0; bar < 48; ++bar) {
        const Chord& c = prog[bar % 4];
        const bool breakdown = bar >= 24 && bar < 32;
        const bool high = bar >= 32;
        // The clock: a tick on every beat, the downbeat higher.
        for (int b = 0; b < 4; ++b)
            song.place(tick(b == 0 ? 96 : 91), bar * 4 + b, 0.2f, b % 2 ? 0.4f : -0.4f, 0.1f);
        // The drums come back at bar 30, two bars before the bass, to lead into the last section.
        if (!breakdown || bar >= 30) {
            for (double k : {0.0, 2.5})
                song.place(kick(1.0f), bar * 4 + k, 0.85f, 0.0f);
            for (double s : {1.0, 3.0})
                song.place(snare(6000 + bar * 2 + int(s), 1.0f), bar * 4 + s, 0.6f, 0.0f, 0.2f);
            // Both grids fill the same four beats: 8 steps of 0.5 or 16 of 0.25. Even steps are
            // louder.
            for (int h = 0; h < (high ? 16 : 8); ++h) {
                const double step = high ? 0.25 : 0.5;
                song.place(hat(7000 + bar * 16 + h, false), bar * 4 + h * step, h % 2 ? 0.16f : 0.25f, 0.3f);
            }
        }
        if (!breakdown) {
            // Semitones above the root: octave 12, fifth 7, minor seventh 10. Over root 40 the bar
            // reads 40 40 52 40 47 40 52 50.
            const double pattern[8] = {0, 0, 12, 0, 7, 0, 12, 10};
            for (int e = 0; e < 8; ++e)
                song.place(bass(c.root + pattern[e], 0.35 * song.beatSeconds(), 0.6f, 2200),
                           bar * 4 + e * 0.5, 0.28f, 0.0f, 0.0f, 0.0f, true);
        } else {
            // This branch runs only for bars 24 to 31, so brightness climbs from 0.3 to 0.86 and
            // cannot go below its start.
            song.place(pad(c.tones, 4 * song.beatSeconds(), 0.3f + 0.08f * (bar - 24), 8000 + bar), bar * 4,
                       0.28f, 0.0f, 0.6f);
            arpeggio(song, bar, c, 0.25, 0.3f + 0.07f * (bar - 24), 0.16f, 0.3f, 0.3f);
        }
        if ((bar >= 8 && bar < 24) || high) // off-beat chord stabs
            for (double s : {0.5, 1.75, 3.0})
                for (double t : c.tones)
                    song.place(pluck(t, 0.2 * song.beatSeconds(), 0.7f, Wave::Square), bar * 4 + s, 0.09f,
                               t == c.tones[1] ? 0.4f : -0.2f, 0.2f, 0.15f);
    }
    auto leadVoice = [](double p, double s) { return lead(p, s, 0.7f, Wave::Pulse25); };
    // The motif fills four bars, so these passes run back to back up to the breakdown, an octave
    // below the later ones.
    for (int start : {12, 16, 20})
        phrase(song, start, motif, leadVoice, 0.24f, 0.0f, 0.2f, 0.25f, -12);
    for (int start : {36, 40, 44})
        phrase(song, start, motif, leadVoice, 0.22f, 0.0f, 0.2f, 0.25f);
    song.place(sweep(4 * 4 * song.beatSeconds(), true, 99), 28 * 4, 0.22f, 0.0f, 0.4f);
    MixSettings mix;
    mix.delayBeats = 0.5;
    mix.delayFeedback = 0.3f;
    mix.reverbReturn = 0.3f;
    mix.roomSize = 0.8f;
    return song.mixdown(mix);
}

// Grows in five sections of eight bars. Each section covers one full chord cycle, since a chord
// lasts two bars, and the last two bars let the beat fall away.
Pcm composeWaves() {
    Song song(140, 40);
    song.setPump(0.7f);
    // C minor: Cm, Cm, Ab, Bb over eight bars.
    const Chord prog[4] = {
        {36, {60, 63, 67}}, {36, {60, 63, 67, 70}}, {32, {60, 63, 68}}, {34, {62, 65, 70}}};
    const std::vector<Note> rise = {{0, 72, 3},  {3, 70, 1},  {4, 75, 4},  {8, 74, 3},
                                    {11, 72, 1}, {12, 70, 4}, {16, 72, 3}, {19, 75, 1},
                                    {20, 79, 4}, {24, 77, 2}, {26, 75, 2}, {28, 74, 4}};
    for (int bar = 0; bar < 40; ++bar) {
        const Chord& c = prog[(bar / 2) % 4];
        const int section = bar / 8;               // 0..4, each adding a layer
        const float build = float(bar % 8) / 8.0f; // rises through every section
        // Runs from 0.15 in bar 0 to about 0.87 in bar 39, so brightness stays below 1. It creeps
        // up within a section and jumps at the next: 0.19 in bar 7, 0.32 in bar 8.
        const float openness = 0.15f + 0.17f * section + 0.05f * build;
        // The pulse: sixteenth-note bass under the pump, its filter opening as the waves grow.
        const bool drop = bar >= 38;
        // In the last two bars the bass plays only the first two beats.
        for (int s = 0; s < 16; ++s) {
            if (drop && s >= 8)
                break;
            // The third sixteenth of each beat jumps an octave. The cutoff argument rises from 730
            // to about 2320 over the piece.
            song.place(
                bass(c.root + (s % 4 == 2 ? 12 : 0), 0.2 * song.beatSeconds(), 0.3f, 400 + 2200 * openness),
                bar * 4 + s * 0.25, 0.24f, 0.0f, 0.0f, 0.0f, true);
        }
        // Each pad covers two bars and keeps the openness of the bar it starts in.
        if (bar % 2 == 0)
            song.place(pad(c.tones, 8 * song.beatSeconds(), openness, 9000 + bar), bar * 4, 0.22f, 0.0f, 0.5f,
                       0.0f, true);
        if (bar >= 4 && !drop)
            for (int b = 0; b < 4; ++b)
                song.place(kick(0.8f + 0.05f * section), bar * 4 + b, 0.85f, 0.0f);
        if (section >= 1) {
            for (int e = 0; e < 4; ++e)
                song.place(hat(11000 + bar * 4 + e, false), bar * 4 + e + 0.5, 0.3f, 0.25f);
            // Steps halve from section 3 on, doubling the note rate, while brightness goes from
            // 0.45 to 0.9.
            arpeggio(song, bar, c, section >= 3 ? 0.25 : 0.5, 0.3f + 0.15f * section, 0.22f, 0.3f, 0.35f);
        }
        if (section >= 2) {
            song.place(clap(12000 + bar), bar * 4 + 1, 0.5f, 0.0f, 0.3f);
            song.place(clap(12100 + bar), bar * 4 + 3, 0.5f, 0.0f, 0.3f);
        }
        if (section >= 3) {
            for (int s = 0; s < 16; s += 2)
                song.place(hat(13000 + bar * 16 + s, false), bar * 4 + s * 0.25 + 0.25, 0.14f, -0.3f);
            song.place(hat(14000 + bar, true), bar * 4 + 2.5, 0.12f, 0.3f, 0.2f);
        }
        // Sixteen hits swell from gain 0.12 to 0.495 and end right before bar 32; a seed per hit
        // keeps them from sounding identical.
        if (bar == 31) // a snare roll into the peak
            for (int s = 0; s < 16; ++s)
                song.place(snare(15000 + s, 0.5f), bar * 4 + s * 0.25, 0.12f + 0.025f * s, 0.0f, 0.2f);
    }
    auto leadVoice = [](double p, double s) { return lead(p, s, 0.5f); };
    // The melody lasts eight bars, leaving bars 24-31 without a lead before it returns an octave
    // higher at the peak.
    phrase(song, 16, rise, leadVoice, 0.34f, -0.1f, 0.4f, 0.3f);
    phrase(song, 32, rise, leadVoice, 0.32f, 0.1f, 0.4f, 0.3f, 12);
    song.place(sweep(4 * 4 * song.beatSeconds(), true, 123), 28 * 4, 0.22f, 0.0f, 0.4f);
    // Falls through the last two bars, while the kicks are out and the bass breaks off.
    song.place(sweep(2 * 4 * song.beatSeconds(), false, 124), 38 * 4, 0.18f, 0.0f, 0.4f);
    MixSettings mix;
    mix.delayBeats = 0.75;
    mix.delayFeedback = 0.4f;
    mix.reverbReturn = 0.4f;
    return song.mixdown(mix);
}
