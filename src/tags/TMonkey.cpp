/*
 * Reads the Monkey's Audio stream header after a leading ID3v2 tag. Versions below 3980 use the
 * old single header; newer ones use a descriptor followed by a header. It keeps the version,
 * channels, sample rate and total sample count, and Duration divides the count by the rate.
 */
#include "tags/TMonkey.h"

#include "tags/ByteReader.h"
#include "tags/StreamIO.h"
#include "tags/TagFile.h"

#include <QFile>

#include <limits>

namespace cq {

void TMonkey::ClearFields()
{
    *this = TMonkey();
}

bool TMonkey::LoadStream(const QString &path)
{
    ClearFields();
    QFile file;
    if (!OpenForRead(file, path, true))
        return false;
    qint64 pos = LeadingId3v2Size(file);
    QByteArray magic;
    if (!ReadAt(file, pos, 6, magic) || !magic.startsWith("MAC "))
        return false;
    // The version follows the four-byte "MAC " magic as a little-endian 16-bit number.
    m_version = ByteReader(magic).LeU16(4);
    pos += 6;
    quint32 blocksPerFrame = 0, finalBlocks = 0, totalFrames = 0;
    QByteArray h;
    if (m_version < 3980) {
        if (!ReadAt(file, pos, 30, h))
            return false;
        ByteReader in(h);
        const int compression = in.LeU16(0);
        m_channels = in.LeU16(4);
        m_sampleRate = int(in.LeU32(6));
        totalFrames = in.LeU32(18);
        finalBlocks = in.LeU32(22);
        // Old headers do not store blocks per frame. It follows from the version, and for versions
        // 3800 to 3899 also from the compression level.
        if (m_version >= 3950)
            blocksPerFrame = 294912;
        else if (m_version >= 3900 || (m_version >= 3800 && compression == 4000))
            blocksPerFrame = 73728;
        else
            blocksPerFrame = 9216;
    } else {
        QByteArray descriptor;
        if (!ReadAt(file, pos, 46, descriptor))
            return false;
        ByteReader d(descriptor);
        const quint32 descriptorBytes = d.LeU32(2);
        const quint32 headerBytes = d.LeU32(6);
        pos += 46;
        // descriptorBytes counts from the magic, so the header starts that many bytes after it.
        // pos is the magic + 52 at this point; a descriptorBytes of 60 moves it 8 bytes further.
        if (descriptorBytes != 52)
            pos += qint64(descriptorBytes) - 52;
        // A header declared shorter than 24 bytes reads short and is refused.
        if (!ReadAt(file, pos, qMin<qint64>(headerBytes, 24), h) || h.size() < 24)
            return false;
        ByteReader in(h);
        blocksPerFrame = in.LeU32(4);
        finalBlocks = in.LeU32(8);
        totalFrames = in.LeU32(12);
        m_channels = in.LeU16(18);
        m_sampleRate = int(in.LeU32(20));
    }
    // Both counts come from the file: a product past the 64-bit range is no
    // real sample count, and gives no duration.
    const quint64 samples = totalFrames > 0
        ? quint64(totalFrames - 1) * blocksPerFrame + finalBlocks
        : 0;
    // Example: 10 frames of 73728 blocks, with 1000 in the last, give 9 * 73728 + 1000 = 664552
    // samples, about 15.1 s at 44100 Hz. No frames give 0.
    m_totalSamples = samples <= quint64(std::numeric_limits<qint64>::max()) ? qint64(samples) : 0;
    return true;
}

double TMonkey::Duration() const
{
    return m_sampleRate > 0 ? double(m_totalSamples) / m_sampleRate : 0.0;
}

} // namespace cq
