#include "tags/TMonkey.h"

#include "tags/StreamIO.h"
#include "tags/TagFile.h"

#include <QFile>

#include <limits>

namespace cq {

void TMonkey::ClearFields()
{
    *this = TMonkey();
}

bool TMonkey::ReadFromFile(const QString &path)
{
    ClearFields();
    QFile file;
    if (!OpenForRead(file, path, true))
        return false;
    qint64 pos = LeadingId3v2Size(file);
    QByteArray magic;
    if (!ReadAt(file, pos, 6, magic) || !magic.startsWith("MAC "))
        return false;
    m_version = LeU16(magic, 4);
    pos += 6;
    quint32 blocksPerFrame = 0, finalBlocks = 0, totalFrames = 0;
    QByteArray h;
    if (m_version < 3980) {
        if (!ReadAt(file, pos, 30, h))
            return false;
        const int compression = LeU16(h, 0);
        m_channels = LeU16(h, 4);
        m_sampleRate = int(LeU32(h, 6));
        totalFrames = LeU32(h, 18);
        finalBlocks = LeU32(h, 22);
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
        const quint32 descriptorBytes = LeU32(descriptor, 2);
        const quint32 headerBytes = LeU32(descriptor, 6);
        pos += 46;
        if (descriptorBytes != 52)
            pos += qint64(descriptorBytes) - 52;
        if (!ReadAt(file, pos, qMin<qint64>(headerBytes, 24), h) || h.size() < 24)
            return false;
        blocksPerFrame = LeU32(h, 4);
        finalBlocks = LeU32(h, 8);
        totalFrames = LeU32(h, 12);
        m_channels = LeU16(h, 18);
        m_sampleRate = int(LeU32(h, 20));
    }
    // Both counts come from the file: a product past the 64-bit range is no
    // real sample count, and gives no duration.
    const quint64 samples =
        totalFrames > 0 ? quint64(totalFrames - 1) * blocksPerFrame + finalBlocks : 0;
    m_totalSamples = samples <= quint64(std::numeric_limits<qint64>::max()) ? qint64(samples) : 0;
    return true;
}

double TMonkey::Duration() const
{
    return m_sampleRate > 0 ? double(m_totalSamples) / m_sampleRate : 0.0;
}

} // namespace cq
