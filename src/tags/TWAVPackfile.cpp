/*
 * Reads the total sample count and sample rate of a WavPack file: either version 4, which starts
 * with a "wvpk" block, or a RIFF file whose data chunk holds a version 3 header. Duration divides
 * the count by the rate.
 */
#include "tags/TWAVPackfile.h"

#include "tags/ByteReader.h"
#include "tags/TagFile.h"

#include <QFile>

namespace cq {

namespace {

constexpr int kRates[15] = {6000,  8000,  9600,  11025, 12000, 16000, 22050, 24000,
                            32000, 44100, 48000, 64000, 88200, 96000, 192000};

} // namespace

void TWAVPackfile::ClearFields()
{
    *this = TWAVPackfile();
}

bool TWAVPackfile::LoadStream(const QString &path)
{
    ClearFields();
    QFile file;
    QByteArray head;
    if (!OpenForRead(file, path, true) || !ReadAt(file, 0, 4, head))
        return false;
    if (head == "wvpk") {
        QByteArray block;
        if (!ReadAt(file, 0, 32, block))
            return false;
        m_version = 4;
        ByteReader in(block);
        m_totalSamples = in.LeU32(12);
        const quint32 index = (in.LeU32(24) >> 23) & 31;
        // The rate index sits in bits 23 to 26 of the flags at offset 24. Index 15 is outside the
        // table, and 44100 is taken for it.
        m_sampleRate = index < 15 ? kRates[index] : 44100;
        return true;
    }
    if (head != "RIFF")
        return false;
    const qint64 size = file.size();
    // Chunks start after "RIFF", the size and the form type. Each begins with an 8-byte id and
    // size.
    qint64 pos = 12;
    bool fmtSeen = false;
    QByteArray chunk;
    while (pos < size && ReadAt(file, pos, 8, chunk)) {
        const quint32 chunkSize = ByteReader(chunk).LeU32(4);
        if (chunkSize == 0)
            break;
        // "fmt " must come before "data". Any other chunk, a zero size or a failed read ends the
        // walk.
        if (chunk.startsWith("fmt ") && chunkSize >= 16) {
            QByteArray fmt;
            if (!ReadAt(file, pos + 8, 16, fmt))
                break;
            m_sampleRate = int(ByteReader(fmt).LeU32(4));
            fmtSeen = true;
        } else if (chunk.startsWith("data") && fmtSeen) {
            QByteArray wv;
            // Only a data chunk that begins with "wvpk" counts as version 3.
            if (ReadAt(file, pos + 8, 36, wv) && wv.startsWith("wvpk")) {
                m_version = 3;
                // The version 3 header: id, size, version, bits, flags, shift,
                // then the total sample count.
                m_totalSamples = ByteReader(wv).LeU32(16);
            }
            break;
        } else {
            break;
        }
        pos += 8 + qint64(chunkSize); // 64-bit: a size near 4 GiB must not wrap to 0
    }
    if (m_sampleRate == 0)
        m_sampleRate = 44100;
    // A RIFF file succeeds only when a version 3 header was found. The defaulted rate alone does
    // not make it succeed.
    return m_version == 3;
}

double TWAVPackfile::Duration() const
{
    return m_sampleRate > 0 ? double(m_totalSamples) / m_sampleRate : 0.0;
}

} // namespace cq
