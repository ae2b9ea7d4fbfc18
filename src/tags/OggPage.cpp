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

quint32 OggPageChecksum(const QByteArray &header, const QByteArray &data)
{
    QByteArray zeroed = header;
    if (zeroed.size() >= 26)
        memset(zeroed.data() + 22, 0, 4);
    const quint32 crc = OggCrc(zeroed.constData(), zeroed.size());
    return OggCrc(data.constData(), data.size(), crc);
}

} // namespace cq
