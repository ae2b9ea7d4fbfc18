#pragma once
// An Ogg page header: 27 fixed bytes and up to 255 lacing values. Numbers are
// little-endian; the checksum sits at offset 22 and covers the whole page with
// that field set to 0.

#include <QByteArray>

class QFile;

namespace cq {

struct OggPageHeader
{
    quint8 version = 0;
    quint8 flags = 0; // 1 = continued packet, 2 = first page, 4 = last page
    quint64 granule = 0;
    quint32 serial = 0;
    quint32 sequence = 0;
    quint32 checksum = 0;
    QByteArray lacing; // one byte per segment

    qint64 HeaderSize() const { return 27 + lacing.size(); }
    qint64 DataSize() const;
    // The header as stored, with the given checksum field.
    QByteArray Serialise(quint32 crc) const;
};

// Reads the page header at pos; false when there is no "OggS" or the header
// is cut off by the end of the file.
bool ReadOggPageHeader(QFile &file, qint64 pos, OggPageHeader &page);

// The checksum of a page made of header (its checksum field is taken as 0)
// and data.
quint32 OggPageChecksum(const QByteArray &header, const QByteArray &data);

} // namespace cq
