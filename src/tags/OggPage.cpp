#include "tags/OggPage.h"

#include "tags/ByteReader.h"
#include "tags/OggCrc.h"
#include "tags/TagFile.h"

#include <QFile>
#include <QtEndian>

namespace cq {

qint64 OggPageHeader::DataSize() const
{
    qint64 sum = 0;
    for (char c : lacing)
        sum += uchar(c);
    return sum;
}

QByteArray OggPageHeader::Serialise(quint32 crc) const
{
    QByteArray out(27, '\0');
    char *p = out.data();
    memcpy(p, "OggS", 4);
    p[4] = char(version);
    p[5] = char(flags);
    qToLittleEndian<quint64>(granule, p + 6);
    qToLittleEndian<quint32>(serial, p + 14);
    qToLittleEndian<quint32>(sequence, p + 18);
    qToLittleEndian<quint32>(crc, p + 22);
    p[26] = char(lacing.size());
    return out + lacing;
}

bool ReadOggPageHeader(QFile &file, qint64 pos, OggPageHeader &page)
{
    QByteArray fixed;
    if (!ReadAt(file, pos, 27, fixed) || !fixed.startsWith("OggS"))
        return false;
    ByteReader in(fixed);
    page.version = in.U8(4);
    page.flags = in.U8(5);
    page.granule = in.LeU64(6);
    page.serial = in.LeU32(14);
    page.sequence = in.LeU32(18);
    page.checksum = in.LeU32(22);
    return ReadAt(file, pos + 27, in.U8(26), page.lacing);
}

bool ReadLastOggPageHeader(QFile &file, qint64 fileSize, OggPageHeader &page)
{
    // The stretch is read in one go and searched nearest to the end first.
    constexpr qint64 kSpan = 50 * 241 + 10;
    const qint64 start = qMax<qint64>(0, fileSize - kSpan);
    QByteArray tail;
    if (!ReadAt(file, start, fileSize - start, tail))
        return false;
    for (qsizetype at = tail.size() - 10; at >= 0; --at) {
        at = tail.lastIndexOf("OggS", at);
        if (at < 0)
            break;
        if (ReadOggPageHeader(file, start + at, page))
            return true;
    }
    return false;
}

quint32 OggPageChecksum(const QByteArray &header, const QByteArray &data)
{
    QByteArray zeroed = header;
    if (zeroed.size() >= 26)
        memset(zeroed.data() + 22, 0, 4);
    const quint32 crc = OggCrc(zeroed.constData(), zeroed.size());
    return OggCrc(data.constData(), data.size(), crc);
}

quint32 OggChecksumForSequence(const OggPageHeader &page, quint32 sequence)
{
    // The checksum is linear in the page's bytes: the new one is the old one
    // combined with the checksum of a page that is zero but for the changed
    // bits of the sequence number (at offset 18); its leading zeros add
    // nothing, and the bytes behind it count as zeros.
    char change[4];
    qToLittleEndian<quint32>(page.sequence ^ sequence, change);
    const quint32 ofChange = OggCrcZeros(OggCrc(change, 4), page.PageSize() - 22);
    return page.checksum ^ ofChange;
}

} // namespace cq
