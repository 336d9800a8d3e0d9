/*
 * Turns interleaved float samples into WAV, Ogg Vorbis or MP3 files, and decodes Ogg back to the
 * same form. WAV and MP3 are built whole in memory and written in one go, because the sizes or the
 * tag at their front depend on everything after them. Ogg goes to disk page by page as the encoder
 * releases it. The writers share one small file wrapper and return true only if the writes and the
 * final close succeeded.
 */
#include "AudioFiles.h"

#include <lame/lame.h>
#include <vorbis/vorbisenc.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

// Clamping comes first because a value past full scale would not fit 16 bits. 1.0 gives 32767 and
// -1.0 gives -32767, so -32768 is never produced.
std::int16_t toS16(float v) {
    return std::int16_t(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f));
}

// Owns the handle: the destructor closes it on early returns. A failed open leaves f null, which
// makes write and close return false, so callers may test only the end result.
struct File {
    FILE* f;
    explicit File(const std::string& path) : f(std::fopen(path.c_str(), "wb")) {}
    ~File() {
        if (f)
            std::fclose(f);
    }
    bool write(const void* data, std::size_t n) { return f && std::fwrite(data, 1, n, f) == n; }
    // Buffered data may reach the disk only here, so a full disk can show up as a failed close.
    // Clearing f stops the destructor from closing the handle a second time.
    bool close() {
        const bool ok = f && std::fclose(f) == 0;
        f = nullptr;
        return ok;
    }
};

// Least significant byte first, as RIFF requires, whatever the byte order of the machine: 44100
// (0xAC44) becomes 44 AC 00 00.
void put32(std::vector<std::uint8_t>& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b.push_back(std::uint8_t(v >> (8 * i)));
}
void put16(std::vector<std::uint8_t>& b, std::uint16_t v) {
    b.push_back(std::uint8_t(v));
    b.push_back(std::uint8_t(v >> 8));
}

} // namespace

bool writeWav(const std::string& path, const Pcm& pcm) {
    const std::uint32_t dataBytes = std::uint32_t(pcm.samples.size() * 2);
    std::vector<std::uint8_t> b;
    b.insert(b.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size leaves out its own 8-byte header: 4 for WAVE, 24 for the fmt chunk and 8 for
    // the data header make 36. Three mono samples give 6 data bytes, a size of 42 and a 50-byte
    // file.
    put32(b, 36 + dataBytes);
    b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    put32(b, 16);
    put16(b, 1); // PCM
    put16(b, std::uint16_t(pcm.channels));
    put32(b, kSampleRate);
    // Bytes per second, then bytes per frame: stereo gives 44100 * 2 * 2 = 176400 and 4. Both must
    // agree with the 16 bits per sample that follow.
    put32(b, kSampleRate * pcm.channels * 2);
    put16(b, std::uint16_t(pcm.channels * 2));
    put16(b, 16);
    b.insert(b.end(), {'d', 'a', 't', 'a'});
    put32(b, dataBytes);
    for (float s : pcm.samples)
        put16(b, std::uint16_t(toS16(s)));
    File f(path);
    return f.write(b.data(), b.size()) && f.close();
}

bool writeOgg(const std::string& path, const Pcm& pcm, float quality, int serial) {
    File f(path);
    if (!f.f)
        return false;
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, pcm.channels, kSampleRate, quality) != 0)
        return false;
    vorbis_comment vc;
    vorbis_comment_init(&vc); // no tags at all: nothing that could differ between runs
    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, serial);
    ogg_packet header, comments, codebooks;
    vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comments);
    ogg_stream_packetin(&os, &codebooks);
    ogg_page page;
    // Once a write fails, the && chains skip all later writes, but encoding still runs to its end
    // so that the cleanup below is reached.
    bool ok = true;
    // Flushing forces the three header packets out now, since Vorbis in Ogg requires the audio to
    // begin on a fresh page.
    while (ogg_stream_flush(&os, &page))
        ok = ok && f.write(page.header, page.header_len) && f.write(page.body, page.body_len);

    const std::size_t frames = pcm.frames();
    const std::size_t chunk = 4096;
    bool eos = false;
    for (std::size_t pos = 0; !eos;) {
        const std::size_t n = std::min(chunk, frames - pos);
        if (n == 0) {
            // Submitting zero frames tells the encoder that the input is over, so it releases what
            // it still holds and marks the last packet. An empty sound comes here on the first
            // pass.
            vorbis_analysis_wrote(&vd, 0);
        } else {
            float** buf = vorbis_analysis_buffer(&vd, int(n));
            for (std::size_t i = 0; i < n; ++i)
                for (int c = 0; c < pcm.channels; ++c)
                    buf[c][i] = pcm.samples[(pos + i) * pcm.channels + c];
            vorbis_analysis_wrote(&vd, int(n));
            pos += n;
        }
        // One chunk may complete several blocks or none, so each stage is drained before more
        // input goes in. The null packet is deliberate: packets come from the bitrate manager
        // instead.
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet op;
            while (vorbis_bitrate_flushpacket(&vd, &op)) {
                ogg_stream_packetin(&os, &op);
                while (ogg_stream_pageout(&os, &page)) {
                    ok = ok && f.write(page.header, page.header_len) && f.write(page.body, page.body_len);
                    if (ogg_page_eos(&page))
                        eos = true;
                }
            }
        }
        // Ends the loop after the final drain even if no page carried the end mark; the flush
        // below writes any packets still waiting.
        if (n == 0)
            eos = true;
    }
    while (ogg_stream_flush(&os, &page))
        ok = ok && f.write(page.header, page.header_len) && f.write(page.body, page.body_len);
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    // The info goes last because the encoder state refers to it.
    vorbis_info_clear(&vi);
    return ok && f.close();
}

bool writeMp3(const std::string& path, const Pcm& pcm, int kbps) {
    lame_global_flags* gf = lame_init();
    if (!gf)
        return false;
    lame_set_in_samplerate(gf, kSampleRate);
    lame_set_out_samplerate(gf, kSampleRate);
    lame_set_num_channels(gf, pcm.channels);
    lame_set_mode(gf, pcm.channels == 2 ? JOINT_STEREO : MONO);
    lame_set_brate(gf, kbps);
    lame_set_VBR(gf, vbr_off);
    lame_set_quality(gf, 2);
    lame_set_bWriteVbrTag(gf, 1); // the LAME tag carries the delay and padding for gapless playback
    lame_set_write_id3tag_automatic(gf, 0);
    if (lame_init_params(gf) < 0) {
        lame_close(gf);
        return false;
    }
    const std::size_t frames = pcm.frames();
    std::vector<float> left(frames), right(frames);
    for (std::size_t i = 0; i < frames; ++i) {
        left[i] = pcm.samples[i * pcm.channels];
        // For stereo this picks the second sample of the frame; for mono the offset is 0, so both
        // buffers hold the same signal.
        right[i] = pcm.samples[i * pcm.channels + (pcm.channels - 1)];
    }
    // LAME's worst case for one call is 1.25 times the samples plus 7200 bytes. Sizing for the
    // whole sound therefore covers every chunk, and the buffer is reused.
    std::vector<unsigned char> out(frames * 5 / 4 + 7200 + 16384);
    std::vector<unsigned char> mp3;
    const std::size_t chunk = 8192;
    for (std::size_t pos = 0; pos < frames; pos += chunk) {
        const int n = int(std::min(chunk, frames - pos));
        const int got =
            lame_encode_buffer_ieee_float(gf, &left[pos], &right[pos], n, out.data(), int(out.size()));
        if (got < 0) {
            lame_close(gf);
            return false;
        }
        mp3.insert(mp3.end(), out.begin(), out.begin() + got);
    }
    const int tail = lame_encode_flush(gf, out.data(), int(out.size()));
    if (tail > 0)
        mp3.insert(mp3.end(), out.begin(), out.begin() + tail);
    // The first frame was written as a blank placeholder; now that the encoder knows the totals,
    // it hands the real tag over.
    unsigned char tag[2880];
    // The totals are complete only after the flush, and the encoder must still be open. The tag
    // replaces bytes already in mp3, so the length doesn't change.
    const std::size_t tagSize = lame_get_lametag_frame(gf, tag, sizeof tag);
    if (tagSize > 0 && tagSize <= mp3.size())
        std::memcpy(mp3.data(), tag, tagSize);
    lame_close(gf);
    File f(path);
    return f.write(mp3.data(), mp3.size()) && f.close();
}

// Leaves out alone if the file can't be opened. After a decoding error it returns false with the
// samples read so far still in out, so callers must check the result before using them.
bool readOgg(const std::string& path, Pcm& out) {
    OggVorbis_File vf;
    if (ov_fopen(path.c_str(), &vf) != 0)
        return false;
    vorbis_info* vi = ov_info(&vf, -1);
    out.channels = vi->channels;
    out.samples.clear();
    for (;;) {
        float** pcm;
        int section;
        const long n = ov_read_float(&vf, &pcm, 4096, &section);
        if (n < 0) {
            ov_clear(&vf);
            return false;
        }
        if (n == 0)
            break;
        // The decoder owns these per-channel buffers and reuses them, so the samples are
        // interleaved into out before the next read.
        for (long i = 0; i < n; ++i)
            for (int c = 0; c < out.channels; ++c)
                out.samples.push_back(pcm[c][i]);
    }
    ov_clear(&vf);
    return true;
}
