#include "CApeDecoder.h"

#include <QByteArrayMatcher>

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <cstdint>
#include <initializer_list>
#include <mutex>

#include "FfmpegApi.h"

extern "C" {
#include <libavutil/error.h>
}

namespace tonvik {

namespace {

constexpr int kPiece = 65536;
constexpr int64_t kDescriptorSearch = 1024 * 1024;

// Format flags of the header
constexpr uint16_t kFlag8Bit = 1;
constexpr uint16_t kFlagPeakLevel = 4;
constexpr uint16_t kFlag24Bit = 8;
constexpr uint16_t kFlagSeekElements = 16;

uint16_t Le16(const uint8_t *p)
{
    return uint16_t(p[0] | p[1] << 8);
}
uint32_t Le32(const uint8_t *p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

int BitsOf(uint16_t flags)
{
    if (flags & kFlag8Bit)
        return 8;
    if (flags & kFlag24Bit)
        return 24;
    return 16;
}

// Sums of sizes read from the file; a sum past the 64-bit range stays at its
// top, so that it still tells "more than any file holds".
uint64_t SizeSum(std::initializer_list<uint64_t> sizes)
{
    uint64_t sum = 0;
    for (uint64_t size : sizes)
        sum = size > UINT64_MAX - sum ? UINT64_MAX : sum + size;
    return sum;
}

uint64_t TotalBlocks(uint32_t frames, uint32_t blocksPerFrame, uint32_t finalFrameBlocks)
{
    return frames == 0 ? 0 : uint64_t(frames - 1) * blocksPerFrame + finalFrameBlocks;
}

// The decoder tells a frame CRC mismatch only in its log; the worker's own
// thread decodes, so a thread-local flag carries it to the caller.
thread_local bool t_crcMismatch = false;

void LogCallback(void *, int level, const char *format, va_list)
{
    if (level <= AV_LOG_ERROR && format && std::strstr(format, "CRC mismatch"))
        t_crcMismatch = true;
}

// No single block the decoding library allocates for a real file comes near
// this (its largest are a frame's bytes and samples, a few MB); sizes taken
// from a damaged seek table or header can ask for gigabytes.
constexpr size_t kMaxFfmpegAllocation = size_t(256) << 20;

void ConfigureFfmpeg(const FfmpegApi &ff)
{
    static std::once_flag once;
    std::call_once(once, [&ff] {
        ff.av_log_set_callback(LogCallback);
        ff.av_max_alloc(kMaxFfmpegAllocation);
    });
}

int ReadPacket(void *opaque, uint8_t *buffer, int size)
{
    const int64_t got = static_cast<CStream *>(opaque)->Read(buffer, size);
    return got > 0 ? int(got) : AVERROR_EOF;
}

int64_t SeekStream(void *opaque, int64_t offset, int whence)
{
    auto *stream = static_cast<CStream *>(opaque);
    if (whence & AVSEEK_SIZE)
        return stream->Size();
    whence &= ~AVSEEK_FORCE;
    if (!stream->Seek(offset, whence))
        return -1;
    return stream->Tell();
}

} // namespace

bool ApeInfo::Read(CStream &stream)
{
    uint8_t head[10];
    junkBytes = 0;
    if (!stream.Seek(0) || stream.Read(head, 10) != 10)
        return false;
    if (std::memcmp(head, "ID3", 3) == 0) {
        junkBytes = (int64_t(head[6] & 0x7f) << 21 | int64_t(head[7] & 0x7f) << 14
                     | int64_t(head[8] & 0x7f) << 7 | (head[9] & 0x7f))
            + ((head[5] & 0x10) ? 20 : 10);
    }
    // The descriptor may sit a little after the tag; look for it within 1 MiB.
    QByteArray window(
        int(std::min<int64_t>(kDescriptorSearch, std::max<int64_t>(stream.Size() - junkBytes, 0))),
        Qt::Uninitialized);
    if (!stream.Seek(junkBytes) || stream.Read(window.data(), window.size()) != window.size())
        return false;
    const qsizetype at = window.indexOf("MAC ");
    if (at < 0)
        return false;
    junkBytes += at;

    uint8_t d[76] = {};
    if (!stream.Seek(junkBytes) || stream.Read(d, 6) != 6)
        return false;
    version = Le16(d + 4);
    if (version >= 3980) {
        if (stream.Read(d + 6, 46) != 46)
            return false;
        hasDescriptor = true;
        descriptorBytes = Le32(d + 8);
        headerBytes = Le32(d + 12);
        seekTableBytes = Le32(d + 16);
        headerDataBytes = Le32(d + 20);
        frameDataBytes = uint64_t(Le32(d + 28)) << 32 | Le32(d + 24);
        terminatingDataBytes = Le32(d + 32);
        md5 = QByteArray(reinterpret_cast<const char *>(d + 36), 16);
        uint8_t h[24];
        if (!stream.Seek(junkBytes + descriptorBytes) || stream.Read(h, 24) != 24)
            return false;
        const uint16_t flags = Le16(h + 2);
        blocksPerFrame = Le32(h + 4);
        finalFrameBlocks = Le32(h + 8);
        totalFrames = Le32(h + 12);
        const uint16_t bits = Le16(h + 16);
        const uint16_t channels = Le16(h + 18);
        sampleRate = int(Le32(h + 20));
        seekTableLength = seekTableBytes;
        totalBlocks = TotalBlocks(totalFrames, blocksPerFrame, finalFrameBlocks);
        blockAlign = bits / 8 * channels;
        (void)flags;
        return true;
    }
    // The older header: id, version, level, flags, channels, rate,
    // WAV header bytes, terminating bytes, frames, blocks of the last frame.
    if (stream.Read(d + 6, 26) != 26)
        return false;
    const uint16_t level = Le16(d + 6);
    const uint16_t flags = Le16(d + 8);
    const uint16_t channels = Le16(d + 10);
    sampleRate = int(Le32(d + 12));
    totalFrames = Le32(d + 24);
    finalFrameBlocks = Le32(d + 28);
    // The seek table has one 4-byte entry per frame, or per element where the
    // header gives their count (after the peak level, when there is one).
    seekTableLength = uint64_t(totalFrames) * 4;
    if (flags & kFlagSeekElements) {
        // A count cut off by the end of the file announces more than it holds.
        uint8_t elements[4];
        const bool read = stream.Seek(junkBytes + 32 + ((flags & kFlagPeakLevel) ? 4 : 0))
            && stream.Read(elements, 4) == 4;
        seekTableLength = read ? uint64_t(Le32(elements)) * 4 : UINT64_MAX;
    }
    blocksPerFrame = (version >= 3900 || (version >= 3800 && level == 4000)) ? 73728 : 9216;
    if (version >= 3950)
        blocksPerFrame = 73728 * 4;
    totalBlocks = TotalBlocks(totalFrames, blocksPerFrame, finalFrameBlocks);
    blockAlign = BitsOf(flags) / 8 * channels;
    return true;
}

bool ApeInfo::FramesFit() const
{
    return finalFrameBlocks <= blocksPerFrame;
}

bool ApeInfo::TablesFit(int64_t fileSize) const
{
    const uint64_t size = uint64_t(std::max<int64_t>(fileSize, 0));
    return uint64_t(totalFrames) * 4 <= size && seekTableLength <= size;
}

CApeDecoder::CApeDecoder(bool decodeAll) : m_decodeAll(decodeAll), m_hash(QCryptographicHash::Md5)
{ }

CApeDecoder::~CApeDecoder()
{
    if (!m_ff)
        return;
    m_ff->av_frame_free(&m_frame);
    m_ff->av_packet_free(&m_packet);
    m_ff->avcodec_free_context(&m_codec);
    m_ff->avformat_close_input(&m_format);
    if (m_io)
        m_ff->av_freep(&m_io->buffer);
    m_ff->avio_context_free(&m_io);
}

QStringList CApeDecoder::GetExtensions() const
{
    return {QStringLiteral("ape")};
}

std::unique_ptr<CDecoder> CApeDecoder::Open(const QString &path) const
{
    auto decoder = std::make_unique<CApeDecoder>(m_decodeAll);
    if (!decoder->Start(path))
        return nullptr;
    return decoder;
}

bool CApeDecoder::Start(const QString &path)
{
    if (!m_stream.Open(path) || !m_info.Read(m_stream))
        return false;
    if (m_info.version >= 3980 && m_info.hasDescriptor && !m_decodeAll) {
        m_md5Mode = true;
        m_length = SizeSum(
            {m_info.headerDataBytes, m_info.frameDataBytes, m_info.terminatingDataBytes});
        return m_stream.Seek(m_info.junkBytes + int64_t(m_info.descriptorBytes) + m_info.headerBytes
                             + m_info.seekTableBytes);
    }
    // A header whose tables the file cannot hold, or whose last frame is
    // larger than a frame, is no file to decode.
    if (m_info.blockAlign <= 0 || !m_info.TablesFit(m_stream.Size()) || !m_info.FramesFit())
        return false;
    m_length = m_info.totalBlocks;
    m_stepBlocks = uint64_t(std::max(kPiece / m_info.blockAlign, 1));
    return OpenDecoder();
}

bool CApeDecoder::OpenDecoder()
{
    m_ff = FfmpegApi::Get();
    if (!m_ff)
        return false;
    ConfigureFfmpeg(*m_ff);
    if (!m_stream.Seek(0))
        return false;
    auto *buffer = static_cast<unsigned char *>(m_ff->av_malloc(kPiece));
    if (!buffer)
        return false;
    m_io = m_ff->avio_alloc_context(buffer, kPiece, 0, &m_stream, ReadPacket, nullptr, SeekStream);
    if (!m_io) {
        m_ff->av_free(buffer);
        return false;
    }
    m_format = m_ff->avformat_alloc_context();
    if (!m_format)
        return false;
    m_format->pb = m_io;
    m_format->flags |= AVFMT_FLAG_CUSTOM_IO;
    if (m_ff->avformat_open_input(&m_format, nullptr, m_ff->av_find_input_format("ape"), nullptr)
        < 0)
        return false; // the context is freed on failure
    for (unsigned i = 0; i < m_format->nb_streams; ++i) {
        if (m_format->streams[i]->codecpar->codec_id == AV_CODEC_ID_APE) {
            m_streamIndex = int(i);
            break;
        }
    }
    if (m_streamIndex < 0)
        return false;
    const AVCodec *codec = m_ff->avcodec_find_decoder(AV_CODEC_ID_APE);
    if (!codec)
        return false;
    m_codec = m_ff->avcodec_alloc_context3(codec);
    if (!m_codec
        || m_ff->avcodec_parameters_to_context(m_codec, m_format->streams[m_streamIndex]->codecpar)
            < 0)
        return false;
    m_codec->err_recognition |= AV_EF_CRCCHECK | AV_EF_EXPLODE;
    m_codec->thread_count = 1;
    if (m_ff->avcodec_open2(m_codec, codec, nullptr) < 0)
        return false;
    m_packet = m_ff->av_packet_alloc();
    m_frame = m_ff->av_frame_alloc();
    return m_packet && m_frame;
}

int64_t CApeDecoder::Step()
{
    return m_md5Mode ? Md5Step() : DecodeStep();
}

int64_t CApeDecoder::Md5Step()
{
    char buffer[kPiece];
    const int64_t want = int64_t(std::min<uint64_t>(kPiece, m_length - m_hashed));
    const int64_t got = want > 0 ? m_stream.Read(buffer, want) : 0;
    if (got > 0) {
        m_hash.addData(QByteArrayView(buffer, got));
        m_hashed += uint64_t(got);
        return got;
    }
    // The header and the seek table close the sum, in pieces of any number.
    int64_t rest = int64_t(m_info.headerBytes) + m_info.seekTableBytes;
    if (rest > 0 && m_stream.Seek(m_info.junkBytes + m_info.descriptorBytes)) {
        while (rest > 0) {
            const int64_t n = m_stream.Read(buffer, std::min<int64_t>(rest, kPiece));
            if (n <= 0)
                break;
            m_hash.addData(QByteArrayView(buffer, n));
            rest -= n;
        }
    }
    if (m_hash.result() != m_info.md5)
        return Fail(QStringLiteral("MD5 MISMATCH"));
    return 0;
}

int64_t CApeDecoder::DecodeStep()
{
    while (m_pending < m_stepBlocks && !m_finished) {
        int64_t failure = 0;
        if (!DecodeMore(failure) && failure < 0)
            return failure;
    }
    if (m_pending == 0) {
        // Every frame decoded: the blocks must add up to what the header says.
        if (m_decoded < m_info.totalBlocks)
            return Fail(QStringLiteral("I/O READ ERROR"));
        return 0;
    }
    const uint64_t blocks = std::min(m_pending, m_stepBlocks);
    m_pending -= blocks;
    return int64_t(blocks);
}

bool CApeDecoder::DecodeMore(int64_t &failure)
{
    for (;;) {
        t_crcMismatch = false;
        int r = m_ff->avcodec_receive_frame(m_codec, m_frame);
        if (r >= 0) {
            m_pending += uint64_t(m_frame->nb_samples);
            m_decoded += uint64_t(m_frame->nb_samples);
            m_ff->av_frame_unref(m_frame);
            return true;
        }
        if (r == AVERROR_EOF) {
            m_finished = true;
            return false;
        }
        if (r != AVERROR(EAGAIN)) {
            failure = MapFailure(r);
            return false;
        }
        if (m_flushed) {
            m_finished = true;
            return false;
        }
        r = m_ff->av_read_frame(m_format, m_packet);
        if (r == AVERROR_EOF) {
            m_ff->avcodec_send_packet(m_codec, nullptr);
            m_flushed = true;
            continue;
        }
        if (r < 0) {
            failure = Fail(QStringLiteral("I/O READ ERROR"));
            return false;
        }
        if (m_packet->stream_index == m_streamIndex) {
            t_crcMismatch = false;
            m_frameStart = m_decoded;
            r = m_ff->avcodec_send_packet(m_codec, m_packet);
            m_ff->av_packet_unref(m_packet);
            if (r < 0 && r != AVERROR(EAGAIN)) {
                failure = MapFailure(r);
                return false;
            }
        } else {
            m_ff->av_packet_unref(m_packet);
        }
    }
}

// Files with a descriptor tell how long they are; older ones do not.
bool CApeDecoder::Truncated() const
{
    if (!m_info.hasDescriptor)
        return false;
    const uint64_t promised = SizeSum({uint64_t(m_info.junkBytes), m_info.descriptorBytes,
                                       m_info.headerBytes, m_info.seekTableBytes,
                                       m_info.headerDataBytes, m_info.frameDataBytes,
                                       m_info.terminatingDataBytes});
    return uint64_t(m_stream.Size()) < promised;
}

int64_t CApeDecoder::MapFailure(int error)
{
    if (t_crcMismatch) {
        const int rate = m_info.sampleRate > 0 ? m_info.sampleRate : m_codec->sample_rate;
        // The frame's CRC covers all of it: the position is where the frame began.
        const int64_t ms = rate > 0 ? int64_t(m_frameStart * 1000 / uint64_t(rate)) : 0;
        const int64_t minutes = ms / 60000;
        const int64_t seconds = ms / 1000 - minutes * 60;
        return Fail(QString::asprintf("INVALID CHECKSUM @ %dm %02ds", int(minutes), int(seconds)));
    }
    if (error == AVERROR(ENOMEM))
        return Fail(QStringLiteral("INSUFFICIENT MEMORY"));
    if (error == AVERROR(EIO) || error == AVERROR_EOF || Truncated())
        return Fail(QStringLiteral("I/O READ ERROR")); // the data ran out under the decoder
    if (error == AVERROR_INVALIDDATA)
        return Fail(QStringLiteral("INVALID INPUT FILE"));
    return Fail(QString());
}

} // namespace tonvik
