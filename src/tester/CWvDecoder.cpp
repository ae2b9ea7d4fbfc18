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
    QByteArray bytes(qsizetype(values * size_t(m_bytesPerSample)), Qt::Uninitialized);
    char *out = bytes.data();
    for (size_t i = 0; i < values; ++i) {
        uint32_t v = uint32_t(samples[i]);
        if (m_bytesPerSample == 1)
            v += 128;
        for (int b = 0; b < m_bytesPerSample; ++b)
            *out++ = char((v >> (8 * b)) & 0xff);
    }
    m_hash.addData(bytes);
}

int64_t CWvDecoder::Step()
{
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
