#include "tags/OggStreamTail.h"

#include "tags/OggPage.h"

#include <QFile>
#include <QtEndian>

namespace cq {

namespace {

constexpr qint64 kSearchChunk = 1 << 20;

// Whether "OggS" stands anywhere in [from, to) of the file.
bool HoldsPageCapture(QFile &file, qint64 from, qint64 to)
{
    for (qint64 at = from; at < to; at += kSearchChunk - 3) {
        QByteArray chunk;
        if (!ReadAt(file, at, qMin(kSearchChunk, to - at), chunk))
            return true; // what cannot be read cannot be vouched for
        if (chunk.contains("OggS"))
            return true;
        if (at + chunk.size() >= to)
            break;
    }
    return false;
}

// The 8 bytes from offset 18 of page with its sequence number moved by shift.
QByteArray Renumbered(const OggPageHeader &page, qint64 shift)
{
    const quint32 sequence = page.sequence + quint32(shift);
    QByteArray bytes(8, '\0');
    qToLittleEndian<quint32>(sequence, bytes.data());
    qToLittleEndian<quint32>(OggChecksumForSequence(page, sequence), bytes.data() + 4);
    return bytes;
}

} // namespace

bool ScanOggStreamTail(QFile &file, qint64 pos, quint32 serial, qint64 shift,
                       QList<FileSplice> *renumbering, QString *refusal)
{
    const qint64 fileSize = file.size();
    qint64 at = pos;
    OggPageHeader page;
    for (; at < fileSize && ReadOggPageHeader(file, at, page); at += page.PageSize()) {
        if (page.flags & OggPageHeader::kFirstPage) {
            *refusal = QStringLiteral("chained Ogg stream");
            return false;
        }
        if (page.serial != serial) {
            *refusal = QStringLiteral("multiplexed Ogg stream");
            return false;
        }
        // A last page cut short keeps its place in the count.
        if (shift != 0)
            renumbering->append({at + 18, 8, Renumbered(page, shift)});
    }
    if (at >= fileSize)
        return true;
    // Bytes that are no page follow: a tag of another format, or damage.
    // Another stream may lie behind them.
    OggPageHeader last;
    if (ReadLastOggPageHeader(file, fileSize, last) && last.serial != serial) {
        *refusal = QStringLiteral("chained Ogg stream");
        return false;
    }
    // Pages they hide would keep their old numbers.
    if (shift != 0 && HoldsPageCapture(file, at, fileSize)) {
        *refusal = QStringLiteral("damaged Ogg stream: no page at byte %1").arg(at);
        return false;
    }
    return true;
}

} // namespace cq
