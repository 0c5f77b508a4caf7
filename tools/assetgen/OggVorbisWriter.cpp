/*
 * Turns a run of mono float samples into an Ogg Vorbis file. Samples pass in chunks through
 * libvorbis analysis, the packets that come out are queued in an Ogg stream, and each finished
 * page goes to the file. Encoder holds the library states that all these steps share and frees
 * them on every return. Header packets must enter the stream before audio, and a final empty chunk
 * closes it.
 */
#include "tools/assetgen/OggVorbisWriter.h"

#include <algorithm>
#include <cstdio>
#include <vorbis/vorbisenc.h>

namespace assetgen {

namespace {

// The libvorbis and libogg states of one encoding, released together.
struct Encoder {
    vorbis_info vi{};
    vorbis_comment vc{};
    vorbis_dsp_state vd{};
    vorbis_block vb{};
    ogg_stream_state os{};
    // These flags record which states were initialised, so that an early return clears just those.
    bool analysis = false;
    bool stream = false;

    Encoder() {
        vorbis_info_init(&vi);
        vorbis_comment_init(&vc);
    }
    // Runs in reverse order of setup, because the analysis state keeps a pointer to vi and so must
    // be cleared before it.
    ~Encoder() {
        if (stream) ogg_stream_clear(&os);
        if (analysis) {
            vorbis_block_clear(&vb);
            vorbis_dsp_clear(&vd);
        }
        vorbis_comment_clear(&vc);
        vorbis_info_clear(&vi);
    }
};

bool WritePage(FILE* f, const ogg_page& page) {
    return std::fwrite(page.header, 1, static_cast<size_t>(page.header_len), f) ==
               static_cast<size_t>(page.header_len) &&
           std::fwrite(page.body, 1, static_cast<size_t>(page.body_len), f) ==
               static_cast<size_t>(page.body_len);
}

} // namespace

bool OggVorbisWriter::Write(const std::vector<float>& samples, int rate, uint32_t serial,
                            const std::string& path, std::string* error) {
    Encoder e;
    // One channel at quality 0.0, on a scale that runs from -0.1 to 1.0.
    if (vorbis_encode_init_vbr(&e.vi, 1, rate, 0.0f) != 0) {
        *error = "vorbis encoder refused the settings";
        return false;
    }
    vorbis_analysis_init(&e.vd, &e.vi);
    vorbis_block_init(&e.vd, &e.vb);
    e.analysis = true;
    ogg_stream_init(&e.os, static_cast<int>(serial & 0x7FFFFFFF));
    e.stream = true;

    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        *error = "cannot write " + path;
        return false;
    }
    bool ok = true;
    ogg_packet header, comments, codebooks;
    vorbis_analysis_headerout(&e.vd, &e.vc, &header, &comments, &codebooks);
    ogg_stream_packetin(&e.os, &header);
    ogg_stream_packetin(&e.os, &comments);
    ogg_stream_packetin(&e.os, &codebooks);
    // Flushing puts out the header pages even when they are not full, so that audio begins on a
    // fresh page as Vorbis requires.
    ogg_page page;
    while (ogg_stream_flush(&e.os, &page) != 0) ok = WritePage(f, page) && ok;

    const size_t chunk = 1024;
    size_t pos = 0;
    bool eos = false;
    while (!eos) {
        // pos never passes the sample count, so the subtraction cannot wrap. 2500 samples give
        // chunks of 1024, 1024, 452 and then 0.
        size_t n = std::min(chunk, samples.size() - pos);
        if (n > 0) {
            float** buffer = vorbis_analysis_buffer(&e.vd, static_cast<int>(n));
            for (size_t i = 0; i < n; ++i) buffer[0][i] = samples[pos + i];
            vorbis_analysis_wrote(&e.vd, static_cast<int>(n));
            pos += n;
        } else {
            // A count of zero tells libvorbis that the input has ended, which makes it mark the
            // last packet as end of stream.
            vorbis_analysis_wrote(&e.vd, 0);
        }
        while (vorbis_analysis_blockout(&e.vd, &e.vb) == 1) {
            vorbis_analysis(&e.vb, nullptr);
            vorbis_bitrate_addblock(&e.vb);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&e.vd, &packet) == 1) {
                ogg_stream_packetin(&e.os, &packet);
                while (ogg_stream_pageout(&e.os, &page) != 0) {
                    // The write stands before "&& ok" so that an earlier failure is remembered
                    // without cutting the loop short.
                    ok = WritePage(f, page) && ok;
                    if (ogg_page_eos(&page)) eos = true;
                }
            }
        }
        // Ends the loop even if no page carried the end mark after the input ran out.
        if (n == 0 && !eos) {
            while (ogg_stream_flush(&e.os, &page) != 0) ok = WritePage(f, page) && ok;
            eos = true;
        }
    }
    // Buffered bytes may reach the disk only here, so a failed close counts as a failed write.
    if (std::fclose(f) != 0) ok = false;
    if (!ok) *error = "failed writing " + path;
    return ok;
}

} // namespace assetgen
