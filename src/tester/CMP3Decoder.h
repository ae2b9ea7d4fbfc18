#pragma once

#include "CDecoder.h"
#include "CStream.h"

namespace tonvik {

// MPEG audio (Layers I to III) checked frame by frame without decoding:
// every header valid and of the first frame's stream, every frame where the
// previous one ended, Layer III CRCs right, and the last frame ending where
// the trailing tags begin. Unit: bytes.
class CMP3Decoder : public CDecoder
{
public:
    QStringList GetExtensions() const override;
    std::unique_ptr<CDecoder> Open(const QString &path) const override;
    uint64_t GetLength() const override { return uint64_t(m_audioEnd); }
    int64_t Step() override;

    // The fields of one frame header; ParseHeader fills them.
    struct Header
    {
        int version = 0; // 3 MPEG-1, 2 MPEG-2, 0 MPEG-2.5
        int layer = 0;   // 1 Layer III, 2 Layer II, 3 Layer I
        int bitRate = 0; // bit/s
        int sampleRate = 0;
        int padding = 0;
        bool mono = false;
        bool crc = false;
        int samples = 0; // per frame
    };
    // The frame length of a header, or 0 when it is not a valid one.
    static int ParseHeader(uint32_t header, Header &fields);
    // Both headers of one stream: same version, layer and sample rate.
    static bool SameStream(uint32_t a, uint32_t b) { return ((a ^ b) & 0xFFFE0C00u) == 0; }
    // CRC-16 of MPEG audio: polynomial 0x8005, start 0xFFFF, no final inversion.
    static uint16_t Crc16(const uint8_t *data, size_t size, uint16_t crc = 0xFFFF);

    // Opens this instance on the file.
    bool Start(const QString &path);

private:
    void ReadLeadingTag();
    void ReadTrailingTags();
    void CheckLyrics3(int64_t &tail);
    // Parses and counts the samples of every header that parses.
    int Parse(uint32_t header);
    bool CrcHolds(int64_t frame);
    bool Resync();
    QString Position() const;
    int64_t FailAt(const char *text) { return Fail(QLatin1String(text) + Position()); }

    CStream m_stream;
    int64_t m_size = 0;
    int64_t m_audioStart = 0;
    int64_t m_audioEnd = 0;
    int64_t m_frame = 0;
    uint64_t m_samples = 0;
    bool m_haveFirst = false;
    uint32_t m_first = 0;
    int m_firstRate = 0;
    int64_t m_resyncBudget = 65536;
    Header m_header;
};

} // namespace tonvik
