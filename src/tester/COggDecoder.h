/*
 * Declares the Ogg Vorbis checker: Start opens a CStream and hands it to the Vorbis file library
 * through callbacks, Step decodes a block at a time, and FindHole rereads pages for gaps the
 * library passes over.
 */
#pragma once

#include "CDecoder.h"
#include "CStream.h"

#include <vorbis/vorbisfile.h>

namespace tonvik {

// Ogg Vorbis decoded through the Vorbis file library. Unit: samples.
class COggDecoder : public CDecoder
{
public:
    COggDecoder() = default;
    ~COggDecoder() override;
    // Copying is barred: m_file holds a pointer to m_stream.
    COggDecoder(const COggDecoder &) = delete;
    COggDecoder &operator=(const COggDecoder &) = delete;

    QStringList GetExtensions() const override;
    std::unique_ptr<CDecoder> Open(const QString &path) const override;
    uint64_t GetLength() const override { return m_totalSamples; }
    int64_t Step() override;
    bool Start(const QString &path);

private:
    QString Position();
    bool FindHole(int64_t &seconds);
    int64_t FindCapture(int64_t from);

    CStream m_stream;
    OggVorbis_File m_file {};
    bool m_opened = false;
    uint64_t m_totalSamples = 0;
};

} // namespace tonvik
