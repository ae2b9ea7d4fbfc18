/*
 * Declares the FLAC checker. It inherits the library's stream decoder, so the library calls back
 * into it for input and for each decoded frame, metadata block and error. The inheritance is
 * protected, so callers see only the CDecoder interface, and the private counters are what the
 * callbacks and Step share.
 */
#pragma once

#include "CDecoder.h"
#include "CStream.h"

#include <FLAC++/decoder.h>

namespace tonvik {

// FLAC through the library's stream decoder: frame by frame with MD5 checking.
// Unit: samples per channel.
class CFlacDecoder : public CDecoder, protected FLAC::Decoder::Stream
{
public:
    CFlacDecoder() = default;

    QStringList GetExtensions() const override;
    std::unique_ptr<CDecoder> Open(const QString &path) const override;
    uint64_t GetLength() const override { return m_totalSamples; }
    int64_t Step() override;
    // Opens this instance on the file.
    bool Start(const QString &path);

protected:
    ::FLAC__StreamDecoderReadStatus read_callback(FLAC__byte buffer[], size_t *bytes) override;
    ::FLAC__StreamDecoderSeekStatus seek_callback(FLAC__uint64 absolute_byte_offset) override;
    ::FLAC__StreamDecoderTellStatus tell_callback(FLAC__uint64 *absolute_byte_offset) override;
    ::FLAC__StreamDecoderLengthStatus length_callback(FLAC__uint64 *stream_length) override;
    bool eof_callback() override;
    ::FLAC__StreamDecoderWriteStatus write_callback(const ::FLAC__Frame *frame,
                                                    const FLAC__int32 *const buffer[]) override;
    void metadata_callback(const ::FLAC__StreamMetadata *metadata) override;
    void error_callback(::FLAC__StreamDecoderErrorStatus status) override;

private:
    QString Position() const { return PositionText(m_decoded, m_sampleRate); }

    CStream m_stream;
    // Both are filled from STREAMINFO and stay 0 until it is read; with a zero rate, Position
    // shows "@ 0m 00s".
    uint32_t m_sampleRate = 0;
    uint64_t m_totalSamples = 0;
    uint64_t m_decoded = 0;
    // The block size of the frame written during the current process_single call; 0 means no frame
    // was written.
    uint32_t m_stepCount = 0;
    bool m_failed = false;
};

} // namespace tonvik
