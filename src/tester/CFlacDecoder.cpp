/*
 * Checks a FLAC file by running the library's stream decoder frame by frame over bytes read from a
 * CStream, discarding the samples. Start reads the metadata so the sample total and rate are
 * known, and each Step then decodes one frame and reports its size. The write and error callbacks
 * report back through shared members, and at the end the MD5 verdict and sample count decide.
 */
#include "CFlacDecoder.h"

namespace tonvik {

QStringList CFlacDecoder::GetExtensions() const
{
    return {QStringLiteral("flac"), QStringLiteral("fla")};
}

std::unique_ptr<CDecoder> CFlacDecoder::Open(const QString &path) const
{
    return OpenInstance<CFlacDecoder>(path);
}

bool CFlacDecoder::Start(const QString &path)
{
    if (!m_stream.Open(path))
        return false;
    // MD5 checking has to be enabled before init, or finish will not compare the decoded data with
    // the STREAMINFO signature.
    set_md5_checking(true);
    if (init() != FLAC__STREAM_DECODER_INIT_STATUS_OK)
        return false;
    // This lets metadata_callback fill m_totalSamples and m_sampleRate before the first Step; its
    // result is not checked here.
    process_until_end_of_metadata();
    m_decoded = 0;
    return true;
}

int64_t CFlacDecoder::Step()
{
    bool ok = true;
    // A call that only skipped data (no frame, no error, not at the end) must
    // not be taken for the end of a sound file: go on to the next frame.
    do {
        m_stepCount = 0;
        ok = process_single();
    } while (ok && !m_failed && m_stepCount == 0
             && get_state() != FLAC__STREAM_DECODER_END_OF_STREAM);

    if (ok && !m_failed) {
        if (get_state() != FLAC__STREAM_DECODER_END_OF_STREAM)
            return m_stepCount;
        // finish returns false when the MD5 of the decoded audio differs from the one stored in
        // STREAMINFO.
        if (!finish())
            return Fail(QStringLiteral("MD5_MISMATCH"));
        // The file passes only on an exact count: with 1000 samples expected, 900 decoded fails as
        // TRUNCATED at that position, and 1100 fails as EXTRA SAMPLES.
        if (m_decoded == m_totalSamples)
            return 0;
        if (m_decoded > m_totalSamples)
            return Fail(QStringLiteral("EXTRA SAMPLES"));
        return Fail(QStringLiteral("TRUNCATED ") + Position());
    }
    // error_callback already stored the text, so only the failing result is returned.
    if (m_failed)
        return -1;
    switch (get_state()) {
    case FLAC__STREAM_DECODER_END_OF_STREAM: return Fail(QStringLiteral("TRUNCATED ") + Position());
    case FLAC__STREAM_DECODER_SEEK_ERROR: return Fail(QStringLiteral("SEEK_ERROR"));
    case FLAC__STREAM_DECODER_ABORTED: return Fail(QStringLiteral("DECODER_ABORTED"));
    case FLAC__STREAM_DECODER_MEMORY_ALLOCATION_ERROR:
        return Fail(QStringLiteral("MEMORY_ALLOCATION_ERROR"));
    default: return Fail(QStringLiteral("DECODER_ERROR"));
    }
}

::FLAC__StreamDecoderReadStatus CFlacDecoder::read_callback(FLAC__byte buffer[], size_t *bytes)
{
    // A zero-byte request aborts decoding; otherwise the stream's count is passed back, and
    // reading nothing signals the end of the stream.
    if (*bytes == 0)
        return FLAC__STREAM_DECODER_READ_STATUS_ABORT;
    const int64_t got = m_stream.Read(buffer, int64_t(*bytes));
    *bytes = size_t(got);
    return got == 0 ? FLAC__STREAM_DECODER_READ_STATUS_END_OF_STREAM
                    : FLAC__STREAM_DECODER_READ_STATUS_CONTINUE;
}

::FLAC__StreamDecoderSeekStatus CFlacDecoder::seek_callback(FLAC__uint64 absolute_byte_offset)
{
    return m_stream.Seek(int64_t(absolute_byte_offset)) ? FLAC__STREAM_DECODER_SEEK_STATUS_OK
                                                        : FLAC__STREAM_DECODER_SEEK_STATUS_ERROR;
}

::FLAC__StreamDecoderTellStatus CFlacDecoder::tell_callback(FLAC__uint64 *absolute_byte_offset)
{
    *absolute_byte_offset = FLAC__uint64(m_stream.Tell());
    return FLAC__STREAM_DECODER_TELL_STATUS_OK;
}

::FLAC__StreamDecoderLengthStatus CFlacDecoder::length_callback(FLAC__uint64 *stream_length)
{
    *stream_length = FLAC__uint64(m_stream.Size());
    return FLAC__STREAM_DECODER_LENGTH_STATUS_OK;
}

bool CFlacDecoder::eof_callback()
{
    return m_stream.Eof();
}

::FLAC__StreamDecoderWriteStatus CFlacDecoder::write_callback(const ::FLAC__Frame *frame,
                                                              const FLAC__int32 *const[])
{
    // Samples are not kept. The frame's block size feeds this step's result and the running total
    // that Position and the final count check use.
    m_stepCount = frame->header.blocksize;
    m_decoded += frame->header.blocksize;
    return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
}

void CFlacDecoder::metadata_callback(const ::FLAC__StreamMetadata *metadata)
{
    // Only STREAMINFO is read; tags, pictures and other blocks are ignored.
    if (metadata->type == FLAC__METADATA_TYPE_STREAMINFO) {
        m_sampleRate = metadata->data.stream_info.sample_rate;
        m_totalSamples = metadata->data.stream_info.total_samples;
    }
}

void CFlacDecoder::error_callback(::FLAC__StreamDecoderErrorStatus status)
{
    // The first error of a file is the one reported; the step ends with it.
    if (m_failed)
        return;
    // m_failed stays set for the rest of the file, so Step fails and any later error keeps this
    // first text.
    m_failed = true;
    switch (status) {
    case FLAC__STREAM_DECODER_ERROR_STATUS_LOST_SYNC:
        SetError(QStringLiteral("LOST_SYNC ") + Position());
        break;
    case FLAC__STREAM_DECODER_ERROR_STATUS_BAD_HEADER:
        SetError(QStringLiteral("BAD_HEADER ") + Position());
        break;
    case FLAC__STREAM_DECODER_ERROR_STATUS_FRAME_CRC_MISMATCH:
        SetError(QStringLiteral("FRAME_CRC_MISMATCH ") + Position());
        break;
    case FLAC__STREAM_DECODER_ERROR_STATUS_UNPARSEABLE_STREAM:
        SetError(QStringLiteral("UNPARSEABLE_STREAM"));
        break;
    default: SetError(QString()); break;
    }
}

} // namespace tonvik
