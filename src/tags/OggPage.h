#pragma once
// An Ogg page header: 27 fixed bytes and up to 255 lacing values. Numbers are
// little-endian; the checksum sits at offset 22 and covers the whole page with
// that field set to 0.

#include <QByteArray>

class QFile;

namespace cq {

struct OggPageHeader
{
    static constexpr quint8 kContinued = 1; // starts inside a packet of the page before
    static constexpr quint8 kFirstPage = 2; // begins its logical stream
    static constexpr quint8 kLastPage = 4;  // ends its logical stream
    // The granule position of a page on which no packet ends.
    static constexpr quint64 kNoGranule = ~quint64(0);

    quint8 version = 0;
    quint8 flags = 0; // kContinued, kFirstPage, kLastPage
    quint64 granule = 0;
    quint32 serial = 0;
    quint32 sequence = 0;
    quint32 checksum = 0;
    QByteArray lacing; // one byte per segment

    qint64 HeaderSize() const { return 27 + lacing.size(); }
    qint64 DataSize() const;
    qint64 PageSize() const { return HeaderSize() + DataSize(); }
    // The header as stored, with the given checksum field.
    QByteArray Serialise(quint32 crc) const;
};

// Reads the page header at pos; false when there is no "OggS" or the header
// is cut off by the end of the file.
bool ReadOggPageHeader(QFile &file, qint64 pos, OggPageHeader &page);

// The header of the last page: the last "OggS" that starts a page header
// within the last 50 x 241 + 10 bytes of a file of fileSize bytes.
bool ReadLastOggPageHeader(QFile &file, qint64 fileSize, OggPageHeader &page);

// The checksum of a page made of header (its checksum field is taken as 0)
// and data.
quint32 OggPageChecksum(const QByteArray &header, const QByteArray &data);

// The checksum page must hold once its sequence number becomes sequence,
// worked out from its old checksum without reading its data: the checksum
// computed anew when the old one was right, and wrong by as much as before
// when it was not, so that a damaged page stays as recognisable as it was.
quint32 OggChecksumForSequence(const OggPageHeader &page, quint32 sequence);

} // namespace cq
