// kavoryn_assetgen: writes every image and sound the game loads, then checks the sounds and
// draws contact sheets.
//   kavoryn_assetgen <data folder> <contact sheet folder> [art|sound|icons]
// The output is deterministic: the same build writes the same bytes every time.
#include "Art.h"
#include "AudioCheck.h"
#include "ContactSheets.h"
#include "Effects.h"
#include "Icons.h"
#include "Music.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

namespace fs = std::filesystem;

namespace {

// Writes the sprites and menu art as PNGs, then draws the contact sheets from the images still in
// memory. A failed PNG makes the result false but does not stop the rest; the sheets do not affect
// the result.
bool writeArt(const std::string& dataDir, const std::string& contactDir) {
    std::vector<ArtFile> art = makeSprites();
    for (ArtFile& f : makeMenuArt())
        art.push_back(std::move(f));
    bool ok = true;
    for (const ArtFile& f : art) {
        const fs::path path = fs::path(dataDir) / "images" / f.path;
        // f.path may itself contain folders, so the parent is created for each file.
        fs::create_directories(path.parent_path());
        const bool wrote = writePng(f.image, path.string(), f.opaque);
        std::printf("%-40s %4dx%-4d %s\n", ("images/" + f.path).c_str(), f.image.width(), f.image.height(),
                    wrote ? "" : "WRITE FAILED");
        ok = ok && wrote;
    }
    fs::create_directories(contactDir);
    for (const std::string& sheet : writeContactSheets(art, contactDir))
        std::printf("contact sheet %s\n", sheet.c_str());
    return ok;
}

// One sound to produce. The extension of file selects the encoder, and limits.loops also marks the
// sound as music in writeSound.
struct SoundJob {
    const char* file;
    std::function<Pcm()> make;
    SoundLimits limits;
};

// Renders one job, encodes it, and measures it against its limits. Ogg files are also read back
// and measured again. The result is true only if the file was written and every check passed, and
// a failure is printed on the sound's own line.
bool writeSound(const std::string& dataDir, const SoundJob& job) {
    const Pcm pcm = job.make();
    const fs::path path = fs::path(dataDir) / "sounds" / job.file;
    fs::create_directories(path.parent_path());
    const std::string ext = path.extension().string();
    // Each stream's serial number comes from its file name (FNV-1a), the same on every run.
    std::uint32_t serial = 2166136261u;
    // The cast to an unsigned byte keeps a negative char from sign-extending into the hash, and
    // the 32-bit product wraps by design. Renaming a file therefore changes its serial and its
    // bytes.
    for (const char* c = job.file; *c; ++c)
        serial = (serial ^ std::uint8_t(*c)) * 16777619u;
    const bool music = job.limits.loops;
    // Any extension other than .wav or .ogg is written as MP3. Masking off the top bit keeps the
    // serial non-negative as an int.
    bool wrote = ext == ".wav"   ? writeWav(path.string(), pcm)
                 : ext == ".ogg" ? writeOgg(path.string(), pcm, music ? 0.3f : 0.4f, int(serial & 0x7FFFFFFF))
                                 : writeMp3(path.string(), pcm, music ? 128 : 128);
    // Measures the samples before encoding; for WAV and MP3 this is the only measurement.
    SoundReport r = measureSound(pcm, job.limits);
    // Lossy coding can push peaks up a little: check what the game will decode as well.
    if (ext == ".ogg") {
        Pcm decoded;
        if (!readOgg(path.string(), decoded)) {
            r.ok = false;
            r.problems += "; cannot decode";
        } else {
            const SoundReport d = measureSound(decoded, job.limits);
            // Length must survive coding exactly, because a loop that gained or lost frames would
            // no longer meet its own start.
            if (decoded.frames() != pcm.frames()) {
                r.ok = false;
                r.problems += "; decoded length differs";
            }
            if (!d.ok) {
                r.ok = false;
                r.problems += "; decoded: " + d.problems;
            }
            // The report shows the worse of the two peaks, while length, rms and seam still come
            // from the rendered samples.
            r.peakDb = std::max(r.peakDb, d.peakDb);
        }
    }
    std::printf("sounds/%-24s %7.3f s  peak %6.2f dBFS  rms %6.2f dBFS", job.file, r.seconds, r.peakDb,
                r.rmsDb);
    if (music)
        std::printf("  seam %.4f (inside %.4f)", r.joinStep, r.typicalStep);
    std::printf("  %s%s\n", wrote ? "" : "WRITE FAILED ", r.ok ? "ok" : r.problems.c_str());
    return wrote && r.ok;
}

bool writeSounds(const std::string& dataDir) {
    // Tracks must last 60 to 120 seconds and carry the loop flag, which also makes writeSound
    // print the seam. Effects differ from one another only in their length range.
    const SoundLimits music{60, 120, true, -0.5f};
    auto effect = [](double minS, double maxS) { return SoundLimits{minS, maxS, false, -4.0f}; };
    const std::vector<SoundJob> jobs = {
        {"menu_nav_sound.mp3", makeMenuClick, effect(0.02, 0.099)},
        {"fire_normal.wav", makeFireZap, effect(0.03, 0.12)},
        {"enemy_explode.ogg", makeExplosion, effect(0.3, 0.5)},
        {"enemy_blue_spawn.ogg", [] { return makeSpawnChirp(0); }, effect(0.15, 0.35)},
        {"enemy_green_spawn.ogg", [] { return makeSpawnChirp(1); }, effect(0.15, 0.35)},
        {"enemy_purple_spawn.ogg", [] { return makeSpawnChirp(2); }, effect(0.15, 0.35)},
        {"enemy_orange_spawn.ogg", [] { return makeSpawnChirp(3); }, effect(0.15, 0.35)},
        {"main_menu_music.ogg", composeMenuTheme, music},
        {"evolved.mp3", composeEvolved, music},
        {"deadline.ogg", composeDeadline, music},
        {"waves.ogg", composeWaves, music},
    };
    bool ok = true;
    for (const SoundJob& job : jobs)
        ok = writeSound(dataDir, job) && ok;
    return ok;
}

// Icon paths are relative to the data folder itself, unlike art and sounds, which go into their
// own subfolders.
bool writeIcons(const std::string& dataDir) {
    bool ok = true;
    for (const IconFile& f : makeIcons()) {
        const fs::path path = fs::path(dataDir) / f.path;
        fs::create_directories(path.parent_path());
        const bool wrote = writePng(f.image, path.string());
        std::printf("%-40s %4dx%-4d %s\n", f.path.c_str(), f.image.width(), f.image.height(),
                    wrote ? "" : "WRITE FAILED");
        ok = ok && wrote;
    }
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    // The contact sheet folder is required even when only sounds or icons are built. Exit status
    // is 2 for bad usage, 1 if a write or check failed, and 0 otherwise.
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <data folder> <contact sheet folder> [art|sound|icons]\n", argv[0]);
        return 2;
    }
    const std::string dataDir = argv[1], contactDir = argv[2], only = argc > 3 ? argv[3] : "";
    bool ok = true;
    // With no third argument, only is empty and all three stages run; a later stage still runs
    // after an earlier one fails.
    if (only.empty() || only == "art")
        ok = writeArt(dataDir, contactDir) && ok;
    if (only.empty() || only == "sound")
        ok = writeSounds(dataDir) && ok;
    if (only.empty() || only == "icons")
        ok = writeIcons(dataDir) && ok;
    if (!ok)
        std::fprintf(stderr, "assetgen: some files failed their checks (see above)\n");
    return ok ? 0 : 1;
}
