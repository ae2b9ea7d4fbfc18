#pragma once

#include "CDecoder.h"
#include "CStream.h"

#include <QCryptographicHash>

#include <wavpack/wavpack.h>

namespace tonvik {

// WavPack through its library, with the correction file x.wvc beside x.wv
// when there is one, and the stored MD5 of lossless files checked.
// Unit: samples per channel.
class CWvDecoder : public CDecoder
{
public:
    CWvDecoder();
    ~CWvDecoder() override;
    CWvDecoder(const CWvDecoder &) = delete;
    CWvDecoder &operator=(const CWvDecoder &) = delete;

    QStringList GetExtensions() const override;
    std::unique_ptr<CDecoder> Open(const QString &path) const override;
    uint64_t GetLength() const override
    {
        return m_totalSamples > 0 ? uint64_t(m_totalSamples) : 0;
    }
    int64_t Step() override;
    bool Start(const QString &path);

    bool HasCorrection() const { return m_correction.IsOpen(); }

private:
    void Digest(const int32_t *samples, uint32_t count);

    CStream m_main;
    CStream m_correction;
    WavpackContext *m_context = nullptr;
    int64_t m_totalSamples = 0;
    int64_t m_missingAtStart = 0; // samples before the first block the library can read
    int64_t m_decoded = 0;
    int m_bytesPerSample = 0;
    int m_channels = 0;
    bool m_md5 = false;
    QCryptographicHash m_hash;
    QByteArray m_digestBytes;
};

} // namespace tonvik
