/*
 * Reads a RIFF WAVE header and the chunk list after it to get the format fields and the data size.
 * LoadStream takes the fmt fields from the first 36 bytes, then steps chunk by chunk to find the
 * data chunk's size, from which the sample count comes. Duration divides the sample count by the
 * sample rate, or, without a count, divides the bytes past the header by the byte rate.
 */
#include "tags/TWAVfile.h"

#include "tags/ByteReader.h"
#include "tags/TagFile.h"

#include <QFile>

namespace cq {

namespace {

// Chunks looked at after the fmt chunk while searching for the data chunk.
constexpr int kMaxChunks = 64;

} // namespace

void TWAVfile::ClearFields()
{
    *this = TWAVfile();
}

bool TWAVfile::LoadStream(const QString &path)
{
    ClearFields();
    QFile file;
    QByteArray h;
    if (!OpenForRead(file, path, true) || !ReadAt(file, 0, 36, h))
        return false;
    ByteReader in(h);
    const quint32 riffSize = in.LeU32(4);
    const quint32 fmtSize = in.LeU32(16);
    m_formatTag = in.LeU16(20);
    m_channels = in.LeU16(22);
    m_sampleRate = int(in.LeU32(24));
    m_bytesPerSecond = in.LeU32(28);
    m_blockAlign = in.LeU16(32);
    m_bitsPerSample = in.LeU16(34);
    m_valid = h.startsWith("RIFF") && h.mid(8, 4) == "WAVE" && h.mid(12, 4) == "fmt "
        && m_channels != 0;
    if (!m_valid)
        return false;

    // The data chunk normally follows the fmt chunk; other chunks (LIST,
    // fact...) may stand between them and are stepped over.
    qint64 dataSize = 0;
    // The fmt body starts at 20 (12 + its 8-byte header) and is padded to an even length; with
    // fmtSize 16 the next chunk starts at 36.
    qint64 pos = qint64(fmtSize) + 20 + (fmtSize & 1);
    const qint64 size = file.size();
    for (int i = 0; i < kMaxChunks && pos + 8 <= size; ++i) {
        QByteArray chunk;
        if (!ReadAt(file, pos, 8, chunk))
            break;
        const quint32 chunkSize = ByteReader(chunk).LeU32(4);
        // The first chunk's size is kept in case no "data" chunk turns up within the limit.
        if (i == 0)
            dataSize = chunkSize;
        if (chunk.startsWith("data")) {
            dataSize = chunkSize;
            break;
        }
        pos += 8 + qint64(chunkSize) + (chunkSize & 1);
    }
    // Example: 176400 data bytes with blockAlign 4 give 44100 sample frames.
    m_sampleCount = m_blockAlign > 0 ? dataSize / m_blockAlign : 0;
    // This is the fmt end plus the data chunk's 8-byte header: fmtSize 16 gives 44.
    m_headerSize = qint64(fmtSize) + 28;
    m_fileSize = qint64(riffSize) + 8;
    if (m_fileSize < m_headerSize)
        m_headerSize = m_fileSize;
    return true;
}

double TWAVfile::Duration() const
{
    if (!m_valid)
        return 0.0;
    if (m_sampleCount > 0 && m_sampleRate > 0)
        return double(m_sampleCount) / m_sampleRate;
    // Only reached without a sample count; it uses the RIFF size rather than the data size.
    if (m_sampleCount == 0 && m_bytesPerSecond > 0)
        return double(m_fileSize - m_headerSize) / m_bytesPerSecond;
    return 0.0;
}

} // namespace cq
