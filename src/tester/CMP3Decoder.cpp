/*
 * Checks an MPEG audio file frame by frame without decoding it. Start measures the tags at both
 * ends to fix the audio span, m_audioStart to m_audioEnd, and leaves the read position at its
 * start. Each Step reads the header at m_frame and parses it. It checks that the header belongs to
 * the first frame's stream and, for Layer III, that the CRC holds, then moves to the next frame.
 * Step returns the frame length, 0 when the last frame ends exactly at m_audioEnd, or a failure
 * worded with help from Resync's scan ahead.
 */
#include "CMP3Decoder.h"

#include <QByteArray>

#include <algorithm>
#include <cstring>

namespace tonvik {

namespace {

// kbit/s by column: MPEG-1 Layer I, II, III; MPEG-2/2.5 Layer I; MPEG-2/2.5 Layers II and III.
constexpr int kBitRates[5][16] = {
    {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0},
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0},
    {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0},
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0},
    {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},
};

// By sample-rate index, for MPEG-1, MPEG-2 and MPEG-2.5.
constexpr int kSampleRates[3][3] = {
    {44100, 22050, 11025},
    {48000, 24000, 12000},
    {32000, 16000, 8000},
};

// The span searched for LYRICSBEGIN before a LYRICSEND marker; a shorter file is not searched.
constexpr int64_t kLyrics3v1Window = 5100;

// Frame headers are taken in stream order, first byte most significant, so the sync bits land at
// the top of the word.
uint32_t BigEndian32(const uint8_t *p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

uint32_t LittleEndian32(const uint8_t *p)
{
    return uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}

} // namespace

QStringList CMP3Decoder::GetExtensions() const
{
    return {QStringLiteral("mp3"), QStringLiteral("mp2"), QStringLiteral("m2a")};
}

std::unique_ptr<CDecoder> CMP3Decoder::Open(const QString &path) const
{
    return OpenInstance<CMP3Decoder>(path);
}

bool CMP3Decoder::Start(const QString &path)
{
    if (!m_stream.Open(path))
        return false;
    // The tag readers below measure from this size, so it is taken before them.
    m_size = m_stream.Size();
    ReadLeadingTag();
    ReadTrailingTags();
    // A leading tag that claims more than the file leaves the walk at the end.
    if (!m_stream.Seek(m_audioStart))
        m_stream.Seek(0, SEEK_END);
    // Step relies on the read position already standing at m_frame.
    m_frame = m_audioStart;
    return true;
}

void CMP3Decoder::ReadLeadingTag()
{
    uint8_t tag[10];
    m_audioStart = 0;
    if (!m_stream.Seek(0) || m_stream.Read(tag, 10) < 10 || std::memcmp(tag, "ID3", 3) != 0)
        return;
    // Version and revision are never 0xFF, and each size byte holds seven bits; otherwise the
    // error is set and audio is taken to start at 0.
    if (tag[3] == 0xFF || tag[4] == 0xFF || (tag[6] | tag[7] | tag[8] | tag[9]) & 0x80) {
        SetError(QStringLiteral("BAD ID3v2 TAG"));
        return;
    }
    // A 28-bit size, seven bits per byte, excluding the 10-byte header: bytes 00 00 02 01 give 2
    // << 7 | 1 = 257, so audio starts at 267.
    const int64_t size = int64_t(tag[6]) << 21 | int64_t(tag[7]) << 14 | int64_t(tag[8]) << 7
        | tag[9];
    const bool footer = tag[3] == 4 && (tag[5] & 0x10);
    m_audioStart = size + (footer ? 20 : 10);
}

void CMP3Decoder::ReadTrailingTags()
{
    // Bytes at the end that belong to tags, grown as each tag is found from the end inward.
    int64_t tail = 0;
    char bytes[32];

    // ID3v1
    if (m_size >= 128 && m_stream.Seek(m_size - 128) && m_stream.Read(bytes, 3) == 3) {
        if (std::memcmp(bytes, "TAG", 3) == 0)
            tail = 128;
        // Lyrics3 sits just before an ID3v1 tag, or at the very end when tail is still 0.
        CheckLyrics3(tail);
    }

    // APE tag footer, with its header when it has one
    uint8_t footer[32];
    if (m_size - tail >= 32 && m_stream.Seek(m_size - tail - 32) && m_stream.Read(footer, 32) == 32
        && std::memcmp(footer, "APETAGEX", 8) == 0) {
        // The size counts items and footer but not the header, hence 32 more when flag bit 31
        // marks one.
        const uint32_t size = LittleEndian32(footer + 12);
        const uint32_t flags = LittleEndian32(footer + 20);
        if (size >= 32 && int64_t(size) <= m_size) {
            tail += size;
            if (flags & 0x80000000u)
                tail += 32;
            CheckLyrics3(tail);
        } else {
            SetError(QStringLiteral("BAD APE TAG"));
        }
    }
    // Step requires the last frame to end exactly here.
    m_audioEnd = m_size - tail;
}

void CMP3Decoder::CheckLyrics3(int64_t &tail)
{
    const int64_t end = m_size - tail;
    char marker[9];
    if (end < 9 || !m_stream.Seek(end - 9) || m_stream.Read(marker, 9) != 9)
        return;
    if (std::memcmp(marker, "LYRICSEND", 9) == 0) {
        if (end < kLyrics3v1Window)
            return;
        QByteArray window(int(kLyrics3v1Window), '\0');
        if (!m_stream.Seek(end - kLyrics3v1Window)
            || m_stream.Read(window.data(), kLyrics3v1Window) != kLyrics3v1Window)
            return;
        const qsizetype begin = window.indexOf("LYRICSBEGIN");
        // The tag runs from LYRICSBEGIN to end: found at 4000 in the window, it takes 5100 - 4000
        // = 1100 bytes.
        if (begin >= 0)
            tail += kLyrics3v1Window - begin;
        else
            SetError(QStringLiteral("BAD LYRICS3v1 TAG"));
    } else if (std::memcmp(marker, "LYRICS200", 9) == 0) {
        const int64_t markerAt = end - 9;
        char digits[6];
        if (markerAt < 6 || !m_stream.Seek(markerAt - 6) || m_stream.Read(digits, 6) != 6)
            return;
        int64_t n = 0;
        for (char c : digits) {
            if (c < '0' || c > '9')
                return; // not a size field: no tag
            n = n * 10 + (c - '0');
        }
        char begin[11];
        // The six digits count from LYRICSBEGIN up to the digits, so with them and the 9-byte
        // marker the tag is n + 15 bytes: n = 1000 removes 1015.
        if (n > 0 && markerAt - (n + 6) >= 0 && m_stream.Seek(markerAt - (n + 6))
            && m_stream.Read(begin, 11) == 11 && std::memcmp(begin, "LYRICSBEGIN", 11) == 0)
            tail += n + 15;
        else
            SetError(QStringLiteral("BAD LYRICS3v2 TAG"));
    }
}

int CMP3Decoder::ParseHeader(uint32_t header, Header &h)
{
    // Anything up to 0xFFE00000 is refused, so the eleven sync bits must all be set.
    if (header <= 0xFFE00000u)
        return 0;
    h.version = int(header >> 19) & 3;
    h.layer = int(header >> 17) & 3;
    const int rateIndex = int(header >> 10) & 3;
    // Version 1 and layer 0 are reserved codes, and rate index 3 has no sample rate.
    if (h.version == 1 || h.layer == 0 || rateIndex == 3)
        return 0;
    const bool mpeg1 = h.version == 3;
    const int bitRateIndex = int(header >> 12) & 15;
    int column = 0;
    if (mpeg1)
        column = 3 - h.layer; // Layer I 0, II 1, III 2
    else
        column = h.layer == 3 ? 3 : 4;
    h.bitRate = kBitRates[column][bitRateIndex] * 1000;
    h.sampleRate = kSampleRates[rateIndex][mpeg1 ? 0 : (h.version == 2 ? 1 : 2)];
    h.padding = int(header >> 9) & 1;
    h.mono = ((header >> 6) & 3) == 3;
    h.crc = ((header >> 16) & 1) == 0;

    // MPEG-1 Layer III at 128 kbit/s and 44100 Hz: 128000 * 144 / 44100 = 417 bytes, 418 with
    // padding.
    const int64_t b = h.bitRate;
    const int64_t r = h.sampleRate;
    int64_t length = 0;
    if (h.layer == 3) {
        length = (b * 12 / r + h.padding) * 4;
        h.samples = 384;
    } else if (h.layer == 2 || mpeg1) {
        length = b * 144 / r + h.padding;
        h.samples = 1152;
    } else {
        length = b * 72 / r + h.padding;
        h.samples = 576;
    }
    return int(length);
}

int CMP3Decoder::Parse(uint32_t header)
{
    const int length = ParseHeader(header, m_header);
    // Samples of any header that parses are counted, including those Resync meets.
    if (length > 0)
        m_samples += uint64_t(m_header.samples);
    return length;
}

uint16_t CMP3Decoder::Crc16(const uint8_t *data, size_t size, uint16_t crc)
{
    for (size_t i = 0; i < size; ++i) {
        crc ^= uint16_t(data[i]) << 8;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x8000) ? uint16_t((crc << 1) ^ 0x8005) : uint16_t(crc << 1);
    }
    return crc;
}

// Only Layer III frames that carry a CRC are checked; a read that fails on
// the way lets the frame pass.
bool CMP3Decoder::CrcHolds(int64_t frame)
{
    // Layer III (layer code 1) only, and only when the protection bit asks for a CRC.
    if (m_header.layer != 1 || !m_header.crc)
        return true;
    const bool mpeg1 = m_header.version == 3;
    const int sideInfo = mpeg1 ? (m_header.mono ? 17 : 32) : (m_header.mono ? 9 : 17);
    uint8_t bytes[2 + 2 + 32];
    // Reads header bytes 2 and 3, the stored CRC, then the side information; this moves the read
    // position, which Step sets again before the next frame.
    if (!m_stream.Seek(frame + 2) || m_stream.Read(bytes, 4 + sideInfo) != 4 + sideInfo)
        return true;
    const uint16_t stored = uint16_t(bytes[2] << 8 | bytes[3]);
    // The CRC covers the last two header bytes and the side information, skipping the stored
    // value.
    uint16_t crc = Crc16(bytes, 2);
    crc = Crc16(bytes + 4, size_t(sideInfo), crc);
    return crc == stored;
}

// Looks for the first frame's stream again, byte by byte from the read
// position, spending the file's budget.
bool CMP3Decoder::Resync()
{
    // The last four bytes read, shifted in one at a time so that every byte offset is tried as a
    // header.
    uint32_t window = 0;
    uint8_t buffer[4096];
    while (m_resyncBudget > 0) {
        const int64_t want = std::min<int64_t>(m_resyncBudget, sizeof(buffer));
        const int64_t got = m_stream.Read(buffer, want);
        if (got <= 0)
            return false;
        for (int64_t i = 0; i < got; ++i) {
            // The budget is only ever spent, so all resyncs of one file together scan at most
            // 65536 bytes.
            --m_resyncBudget;
            window = window << 8 | buffer[i];
            if (Parse(window) <= 0)
                continue;
            // The first header met becomes the stream to match; the window is cleared so a second
            // match needs four new bytes.
            if (!m_haveFirst) {
                m_haveFirst = true;
                m_first = window;
                m_firstRate = m_header.sampleRate;
                window = 0;
            } else if (SameStream(window, m_first)) {
                return true;
            }
        }
    }
    return false;
}

QString CMP3Decoder::Position() const
{
    // Whole seconds at the first frame's rate; 0 before any frame is recorded.
    const int64_t seconds = m_firstRate ? int64_t(double(m_samples) / double(m_firstRate)) : 0;
    return PositionText(seconds);
}

int64_t CMP3Decoder::Step()
{
    const int64_t frame = m_frame;
    uint8_t bytes[4];
    if (m_stream.Read(bytes, 4) < 4)
        return Fail(QStringLiteral("LOST SYNC @ END OF FILE"));
    const uint32_t header = BigEndian32(bytes);
    const int length = Parse(header);
    // The first valid header fixes the stream; later ones must match its version, layer and sample
    // rate.
    if (length > 0 && (!m_haveFirst || SameStream(header, m_first))) {
        if (!m_haveFirst) {
            m_haveFirst = true;
            m_first = header;
            m_firstRate = m_header.sampleRate;
        }
        const int64_t next = frame + length;
        if (next < m_audioEnd) {
            if (!CrcHolds(frame))
                return FailAt("CRC ERROR ");
            m_stream.Seek(next);
            m_frame = next;
            return length;
        }
        // The last frame ending exactly at the trailing tags finishes the file with 0.
        if (next == m_audioEnd)
            return CrcHolds(frame) ? 0 : FailAt("CRC ERROR ");
        // Overrunning m_audioEnd records TRUNCATED, which the check below turns into -1.
        SetError(QStringLiteral("TRUNCATED"));
    }
    if (!m_error.isEmpty())
        return -1;
    // No header has parsed yet: if the stream turns up later, the ID3v2 tag or the start is
    // blamed.
    if (m_samples == 0) {
        if (!Resync())
            return Fail(QStringLiteral("UNRECOGNISED FORMAT"));
        return Fail(m_audioStart > 0 ? QStringLiteral("BAD ID3v2 TAG")
                                     : QStringLiteral("BAD STARTING SYNC"));
    }
    // A frame mid-file failed: LOST SYNC with the position if the stream resumes, else at the end
    // of the file.
    if (Resync())
        return FailAt("LOST SYNC ");
    return Fail(QStringLiteral("LOST SYNC @ END OF FILE"));
}

} // namespace tonvik
