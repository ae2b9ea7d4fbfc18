/*
 * Finds the first MPEG audio frame after a leading ID3v2 tag, reads its header and any Xing or
 * VBRI frame count behind it, and turns them into a play length. LoadStream must run before
 * Duration, which reads only what LoadStream stored. The audio end is the file size less what
 * TID3v1 reports for tags at the end, so those tags are not counted as audio.
 */
#include "tags/TMPEGaudio.h"

#include "tags/ByteReader.h"
#include "tags/TID3v1.h"
#include "tags/TID3v2.h"
#include "tags/TagFile.h"

#include <QFile>

namespace cq {

namespace {

// Bytes read per search step. Starts are tried only at offsets 0 to kSearchSpan of each block, so
// a frame of up to kBlock - kSearchSpan - 4 = 1725 bytes starting there still has its following
// header inside the block.
constexpr int kBlock = 3458;
constexpr int kSearchSpan = 1729;

// kbit/s by [MPEG 1 ? 0 : 1][layer 3 - field][index]; the Layer I row of MPEG 2
// is row 0 of the second table, Layers II and III share row 1.
constexpr int kBitRates[2][3][16] = {
    {{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0},
     {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0},
     {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0}},
    {{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0},
     {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},
     {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0}}};

// Hz by version field (0 = 2.5, 2 = MPEG 2, 3 = MPEG 1) and index.
constexpr int kSampleRates[4][3] = {
    {11025, 12000, 8000}, {0, 0, 0}, {22050, 24000, 16000}, {44100, 48000, 32000}};

struct Header
{
    int version, layer, bitRate, sampleRate, coefficient, length, vbrOffset;
};

bool Parse(const uchar *h, Header &out)
{
    // The 11 sync bits: 0xFF, then a byte whose top three bits are set.
    if (h[0] != 0xFF || h[1] < 0xE0)
        return false;
    out.version = (h[1] >> 3) & 3;
    out.layer = (h[1] >> 1) & 3;
    const int rateIndex = h[2] >> 4;
    const int srIndex = (h[2] >> 2) & 3;
    // Rejects the reserved version, the reserved layer, the free (0) and bad (15) bit-rate
    // indexes, the reserved sample-rate index and the reserved emphasis. Every table lookup below
    // then stays in range, and neither the bit rate nor the sample rate can be 0.
    if (out.version == 1 || out.layer == 0 || rateIndex == 0 || rateIndex == 15 || srIndex == 3
        || (h[3] & 3) == 2)
        return false;
    const bool mpeg1 = out.version == 3;
    out.bitRate = kBitRates[mpeg1 ? 0 : 1][3 - out.layer][rateIndex];
    out.sampleRate = kSampleRates[out.version][srIndex];
    // Duration uses coefficient * 8 as samples per frame: 144 * 8 = 1152 for MPEG 1 Layer III, and
    // 48 * 8 = 384 for Layer I.
    if (mpeg1)
        out.coefficient = out.layer == 3 ? 48 : 144;
    else
        out.coefficient = out.layer == 3 ? 24 : out.layer == 2 ? 144 : 72;
    const bool padding = h[2] & 2;
    out.length = int(qint64(out.coefficient) * out.bitRate * 1000 / out.sampleRate)
        + (padding ? (out.layer == 3 ? 4 : 1) : 0);
    const bool mono = (h[3] >> 6) == 3;
    // Where a Xing or VBRI tag would begin: the 4-byte header plus the side information, whose
    // size depends on the version and on whether the channel mode is mono (both bits set).
    out.vbrOffset = mpeg1 ? (mono ? 21 : 36) : (mono ? 13 : 21);
    return true;
}

} // namespace

int TMPEGaudio::FrameLength(const uchar *header)
{
    Header h;
    return Parse(header, h) ? h.length : 0;
}

// Assigning a default-constructed object resets every member to its initializer.
void TMPEGaudio::ClearFields()
{
    *this = TMPEGaudio();
}

bool TMPEGaudio::LoadStream(const QString &path)
{
    ClearFields();
    TID3v2 id3v2;
    TID3v1 id3v1;
    // The load ends if either tag reader cannot read the file. The two tag sizes bound the audio
    // at both ends.
    if (!id3v2.LoadTag(path) || !id3v1.LoadTag(path))
        return false;
    QFile file;
    if (!OpenForRead(file, path, true))
        return false;
    const qint64 size = file.size();
    m_audioEnd = size - id3v1.TagsSizeAtEnd();
    if (!file.seek(id3v2.TagSize()))
        return false;
    for (qint64 blockPos = id3v2.TagSize();; blockPos += kBlock) {
        const QByteArray block = file.read(kBlock);
        const auto *b = reinterpret_cast<const uchar *>(block.constData());
        const int n = int(block.size());
        // A start counts only when a second valid header lies exactly one frame length further on,
        // inside the same block. This rules out a stray 0xFF byte.
        for (int p = 0; p <= kSearchSpan && p + 4 <= n; ++p) {
            Header first, second;
            if (!Parse(b + p, first) || p + first.length + 4 > n
                || !Parse(b + p + first.length, second))
                continue;
            m_found = true;
            m_framePos = blockPos + p;
            m_version = first.version;
            m_layer = first.layer;
            m_bitRate = first.bitRate;
            m_sampleRate = first.sampleRate;
            m_coefficient = first.coefficient;
            QByteArray vbr;
            // 18 bytes reach the frame count of either tag: offset 8 after "Xing" and its four
            // flag bytes, or offset 14 for "VBRI", read big-endian. A failed read leaves
            // m_vbrFrames at 0, so Duration uses the bit rate.
            if (ReadAt(file, m_framePos + first.vbrOffset, 18, vbr)) {
                if (vbr.startsWith("Xing"))
                    m_vbrFrames = ByteReader(vbr).BeU32(8);
                else if (vbr.startsWith("VBRI"))
                    m_vbrFrames = ByteReader(vbr).BeU32(14);
            }
            return true;
        }
        // A short block means the end of the file, or a failed read that returned nothing: no
        // frame was found.
        if (n < kBlock)
            return false;
    }
}

double TMPEGaudio::Duration() const
{
    if (!m_found)
        return 0.0;
    // Example: 1000 frames of MPEG 1 Layer III at 44100 Hz give 1000 * 1152 / 44100 ≈ 26.1 s.
    if (m_vbrFrames > 0)
        return double(m_vbrFrames) * m_coefficient * 8 / m_sampleRate;
    // A "frame" found at or past the audio end lies inside the tags at the
    // end of the file: there is no audio before them.
    if (m_audioEnd <= m_framePos)
        return 0.0;
    // Assumes the first frame's bit rate holds throughout: 4,000,000 bytes at 128 kbit/s give
    // 32,000,000 / 128,000 = 250 s.
    return double(m_audioEnd - m_framePos) * 8 / (m_bitRate * 1000.0);
}

} // namespace cq
