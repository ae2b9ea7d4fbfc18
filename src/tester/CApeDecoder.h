#pragma once

#include "CDecoder.h"
#include "CStream.h"

#include <QByteArray>
#include <QCryptographicHash>

struct AVFormatContext;
struct AVCodecContext;
struct AVIOContext;
struct AVPacket;
struct AVFrame;

namespace tonvik {

struct FfmpegApi;

// What the descriptor and header of a Monkey's Audio file tell.
struct ApeInfo
{
    int64_t junkBytes = 0; // before "MAC " (an ID3v2 tag, say)
    int version = 0;       // 3990 for 3.99
    bool hasDescriptor = false;
    // From the descriptor (3.98 and later)
    uint32_t descriptorBytes = 0;
    uint32_t headerBytes = 0;
    uint32_t seekTableBytes = 0;
    uint32_t headerDataBytes = 0;
    uint64_t frameDataBytes = 0;
    uint32_t terminatingDataBytes = 0;
    QByteArray md5;
    // Of the audio
    uint32_t totalFrames = 0;
    uint32_t blocksPerFrame = 0;
    uint32_t finalFrameBlocks = 0;
    // Bytes of the seek table the header announces: the descriptor's count,
    // or 4 per seek element or per frame in the older header.
    uint64_t seekTableLength = 0;
    uint64_t totalBlocks = 0;
    int blockAlign = 0;
    int sampleRate = 0;

    // Reads the descriptor and header from the stream; false when the file
    // is not Monkey's Audio.
    bool Read(CStream &stream);
    // True when a file of this size can hold the frame and seek tables the
    // header announces. The decoding library sizes its tables by these
    // counts before it reads a byte of them.
    bool TablesFit(int64_t fileSize) const;
    // True when the last frame holds no more blocks than any frame. Files
    // before 3.95 are decoded a whole frame at a time, so the library sizes
    // its output by the last frame's count.
    bool FramesFit() const;
};

// Monkey's Audio. From version 3.98 on the file carries an MD5 of its data,
// which is checked without decompressing (unit: bytes); older files are
// decompressed with their frame CRCs checked (unit: blocks).
class CApeDecoder : public CDecoder
{
public:
    // decodeAll decompresses every version, also those that could be
    // checked by their MD5.
    explicit CApeDecoder(bool decodeAll = false);
    ~CApeDecoder() override;
    CApeDecoder(const CApeDecoder &) = delete;
    CApeDecoder &operator=(const CApeDecoder &) = delete;

    QStringList GetExtensions() const override;
    std::unique_ptr<CDecoder> Open(const QString &path) const override;
    uint64_t GetLength() const override { return m_length; }
    int64_t Step() override;
    bool Start(const QString &path);

    bool Md5Mode() const { return m_md5Mode; }

private:
    int64_t Md5Step();
    int64_t DecodeStep();
    bool OpenDecoder();
    // The next decoded frame's blocks into m_pending; false at the end or on failure.
    bool DecodeMore(int64_t &failure);
    int64_t MapFailure(int error);
    bool Truncated() const;

    bool m_decodeAll = false;
    CStream m_stream;
    ApeInfo m_info;
    bool m_md5Mode = false;
    uint64_t m_length = 0;

    // MD5 mode
    QCryptographicHash m_hash;
    uint64_t m_hashed = 0;

    // Decoding mode
    const FfmpegApi *m_ff = nullptr;
    AVIOContext *m_io = nullptr;
    AVFormatContext *m_format = nullptr;
    AVCodecContext *m_codec = nullptr;
    AVPacket *m_packet = nullptr;
    AVFrame *m_frame = nullptr;
    int m_streamIndex = -1;
    uint64_t m_stepBlocks = 0;
    uint64_t m_pending = 0; // decoded, not yet reported
    uint64_t m_decoded = 0;
    uint64_t m_frameStart = 0; // blocks before the frame being decoded
    bool m_flushed = false;
    bool m_finished = false;
};

} // namespace tonvik
