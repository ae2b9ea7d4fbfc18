#include "CWvDecoder.h"

#include <QByteArray>

#include <cstring>

namespace tonvik {

namespace {

constexpr int kBufferSamples = 4096;

CStream *Of(void *id)
{
    return static_cast<CStream *>(id);
}

int32_t ReadBytes(void *id, void *data, int32_t count)
{
    return int32_t(Of(id)->Read(data, count));
}

int32_t WriteBytes(void *, void *, int32_t)
{
    return 0;
}

int64_t GetPos(void *id)
{
    return Of(id)->Tell();
}

int SetPosAbs(void *id, int64_t pos)
{
    return Of(id)->Seek(pos) ? 0 : -1;
}

int SetPosRel(void *id, int64_t delta, int mode)
{
    return Of(id)->Seek(delta, mode) ? 0 : -1;
}

// The library only pushes back the byte it has just read.
int PushBackByte(void *id, int c)
{
    return Of(id)->Seek(-1, SEEK_CUR) ? c : EOF;
}

int64_t GetLength(void *id)
{
    return Of(id)->Size();
}

int CanSeek(void *)
{
    return 1;
}

int TruncateHere(void *)
{
    return -1;
}

int Close(void *)
{
    return 0;
}

constexpr int64_t kBlockHeader = 32;
// As far as the search for the first block goes; the library gives up
// sooner than that.
constexpr int64_t kBlockSearch = int64_t(1) << 20;

uint32_t Le32(const uint8_t *p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// A block header as the library takes one: its id, an even size that holds
// at least the rest of the header, and a stream version it knows.
bool IsBlockHeader(const uint8_t *h)
{
    const uint32_t size = Le32(h + 4);
    const unsigned version = unsigned(h[8]) | unsigned(h[9]) << 8;
    return std::memcmp(h, "wvpk", 4) == 0 && size >= kBlockHeader - 8 && size < (1u << 24)
        && size % 2 == 0 && version >= 0x402 && version <= 0x410;
}

// The index of the first sample of the first block with audio, as that
// block's header gives it (0 when none is found). The library starts at the
// first block it can read and counts from there as if it were the file's
// first: without this a file that lost its first blocks would look whole.
int64_t FirstBlockIndex(CStream &stream)
{
    QByteArray window;
    int64_t windowStart = 0;
    for (int64_t pos = 0; pos + kBlockHeader <= stream.Size() && pos < kBlockSearch;) {
        if (pos < windowStart || pos + kBlockHeader > windowStart + window.size()) {
            window.resize(65536);
            windowStart = pos;
            if (!stream.Seek(pos))
                return 0;
            window.resize(qsizetype(stream.Read(window.data(), window.size())));
            if (window.size() < kBlockHeader)
                return 0;
        }
        const auto *h = reinterpret_cast<const uint8_t *>(window.constData() + (pos - windowStart));
        if (!IsBlockHeader(h)) {
            ++pos;
            continue;
        }
        if (Le32(h + 20) > 0) // block samples: a block with audio
            return int64_t(Le32(h + 16)) | int64_t(h[10]) << 32;
        pos += int64_t(Le32(h + 4)) + 8; // metadata alone: the next block
    }
    return 0;
}

WavpackStreamReader64 g_reader = {ReadBytes,    WriteBytes, GetPos,  SetPosAbs,    SetPosRel,
                                  PushBackByte, GetLength,  CanSeek, TruncateHere, Close};

} // namespace

CWvDecoder::CWvDecoder() : m_hash(QCryptographicHash::Md5)
{ }

CWvDecoder::~CWvDecoder()
{
    if (m_context)
        WavpackCloseFile(m_context);
}

QStringList CWvDecoder::GetExtensions() const
{
    return {QStringLiteral("wv")};
}

std::unique_ptr<CDecoder> CWvDecoder::Open(const QString &path) const
{
    return OpenInstance<CWvDecoder>(path);
}

bool CWvDecoder::Start(const QString &path)
{
    if (!m_main.Open(path))
        return false;
    m_missingAtStart = FirstBlockIndex(m_main);
    if (!m_main.Seek(0))
        return false;
    m_correction.Open(path + QLatin1Char('c'));
    char error[80] = {};
    m_context = WavpackOpenFileInputEx64(
        &g_reader, &m_main, m_correction.IsOpen() ? &m_correction : nullptr, error, OPEN_WVC, 0);
    if (!m_context)
        return false;
    m_totalSamples = WavpackGetNumSamples64(m_context);
    m_bytesPerSample = WavpackGetBytesPerSample(m_context);
    m_channels = WavpackGetNumChannels(m_context);
    if (m_channels < 1 || m_channels > kBufferSamples)
        return false;
    const int mode = WavpackGetMode(m_context);
    m_md5 = (mode & MODE_MD5) && (mode & MODE_LOSSLESS);
    return true;
}

// Samples as a WAV file holds them: little-endian in the file's bytes per
// sample, 8-bit ones unsigned.
void CWvDecoder::Digest(const int32_t *samples, uint32_t count)
{
    const size_t values = size_t(count) * size_t(m_channels);
    // One buffer for every step instead of an allocation each.
    m_digestBytes.resize(qsizetype(values * size_t(m_bytesPerSample)));
    // Little-endian PCM as the MD5 was taken of it, 8-bit samples unsigned.
    // One loop per width, so that the compiler can vectorise each.
    auto *out = reinterpret_cast<uint8_t *>(m_digestBytes.data());
    switch (m_bytesPerSample) {
    case 1:
        for (size_t i = 0; i < values; ++i)
            out[i] = uint8_t(uint32_t(samples[i]) + 128);
        break;
    case 2:
        for (size_t i = 0; i < values; ++i) {
            const uint32_t v = uint32_t(samples[i]);
            out[2 * i] = uint8_t(v);
            out[2 * i + 1] = uint8_t(v >> 8);
        }
        break;
    case 3:
        for (size_t i = 0; i < values; ++i) {
            const uint32_t v = uint32_t(samples[i]);
            out[3 * i] = uint8_t(v);
            out[3 * i + 1] = uint8_t(v >> 8);
            out[3 * i + 2] = uint8_t(v >> 16);
        }
        break;
    default:
        for (size_t i = 0; i < values; ++i) {
            const uint32_t v = uint32_t(samples[i]);
            out[4 * i] = uint8_t(v);
            out[4 * i + 1] = uint8_t(v >> 8);
            out[4 * i + 2] = uint8_t(v >> 16);
            out[4 * i + 3] = uint8_t(v >> 24);
        }
        break;
    }
    m_hash.addData(m_digestBytes);
}

int64_t CWvDecoder::Step()
{
    // Decoding begins at sample 0: what lies before the first block is
    // missing at the very start, the first damage of the file.
    if (m_missingAtStart > 0)
        return Fail(
            QString::asprintf("%lld MISSING SAMPLES ", static_cast<long long>(m_missingAtStart))
            + PositionText(0));
    int32_t buffer[kBufferSamples];
    const uint32_t got = WavpackUnpackSamples(m_context, buffer,
                                              uint32_t(kBufferSamples / m_channels));
    if (got > 0) {
        if (m_md5)
            Digest(buffer, got);
        m_decoded += got;
        return got;
    }
    const int bad = WavpackGetNumErrors(m_context);
    if (bad > 0)
        return Fail(QString::asprintf("%d BAD BLOC%s", bad, bad == 1 ? "K" : "KS"));
    if (m_decoded != m_totalSamples) {
        const bool extra = m_decoded > m_totalSamples;
        const int64_t difference = extra ? m_decoded - m_totalSamples : m_totalSamples - m_decoded;
        return Fail(QString::asprintf("%lld %s", static_cast<long long>(difference),
                                      extra ? "EXTRA SAMPLES" : "MISSING SAMPLES"));
    }
    uint8_t stored[16];
    if (m_md5 && WavpackGetMD5Sum(m_context, stored)
        && QByteArray(reinterpret_cast<const char *>(stored), 16) != m_hash.result())
        return Fail(QStringLiteral("MD5 MISMATCH"));
    return 0;
}

} // namespace tonvik
