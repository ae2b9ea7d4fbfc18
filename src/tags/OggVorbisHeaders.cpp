#include "tags/OggVorbisHeaders.h"

#include "tags/TagFile.h"

#include <QFile>

namespace cq {

namespace {

// Whether the page holds one packet that ends on it: every lacing value but
// the last is 255.
bool HoldsOnePacket(const OggPageHeader &page)
{
    const QByteArray &lacing = page.lacing;
    if (lacing.isEmpty() || uchar(lacing.back()) == 255)
        return false;
    for (qsizetype i = 0; i + 1 < lacing.size(); ++i)
        if (uchar(lacing[i]) != 255)
            return false;
    return true;
}

// Whether packet begins with the Vorbis header type and the name "vorbis".
bool IsVorbisPacket(const QByteArray &packet, char type)
{
    return packet.startsWith(QByteArray(1, type) + "vorbis");
}

} // namespace

bool ReadOggVorbisHeaders(QFile &file, qint64 pos, OggVorbisHeaders &headers, bool forWrite)
{
    headers = OggVorbisHeaders();
    headers.firstPagePos = pos;
    if (!ReadOggPageHeader(file, pos, headers.firstPage))
        return false;
    const qint64 identPos = pos + headers.firstPage.HeaderSize();
    if (!ReadAt(file, identPos, 30, headers.identification)
        || !IsVorbisPacket(headers.identification, '\x01'))
        return false;

    // The first reason found is the one a user learns.
    auto refuse = [&headers](const QString &why) {
        if (headers.refusal.isEmpty())
            headers.refusal = why;
    };
    if (!HoldsOnePacket(headers.firstPage))
        refuse(QStringLiteral("unsupported Ogg Vorbis layout: the identification header does not "
                              "fill its page alone"));

    const quint32 serial = headers.firstPage.serial;
    qint64 at = identPos + headers.firstPage.DataSize();
    headers.headerPagesPos = at;
    QByteArray packet; // the packet being gathered, empty between packets
    int ended = 0;     // 1 once the comment header ended, 2 once the setup header did
    while (ended < 2) {
        OggPageHeader page;
        if (!ReadOggPageHeader(file, at, page))
            break;
        const qint64 next = at + page.PageSize();
        if (page.serial != serial) {
            // Another stream's page, a first page of its own included: the
            // streams are interleaved.
            refuse(QStringLiteral("multiplexed Ogg stream"));
            at = next;
            continue;
        }
        if (page.flags & OggPageHeader::kFirstPage) {
            refuse(QStringLiteral("damaged Ogg stream: the stream begins again among its headers"));
            break;
        }
        if (bool(page.flags & OggPageHeader::kContinued) == packet.isEmpty())
            refuse(QStringLiteral("damaged Ogg stream: the page at byte %1 does not continue "
                                  "the packet before it")
                       .arg(at));
        if (packet.size() + page.DataSize() > kMaxOggHeaderPacket) {
            refuse(QStringLiteral("unsupported Ogg Vorbis layout: a header larger than 64 MiB"));
            break;
        }
        QByteArray data;
        if (!ReadAt(file, at + page.HeaderSize(), page.DataSize(), data))
            break;
        // These pages are written anew with checksums that would vouch for
        // whatever bytes they hold now.
        if (forWrite && OggPageChecksum(page.Serialise(0), data) != page.checksum)
            refuse(QStringLiteral("damaged Ogg stream: wrong checksum of the page at byte %1")
                       .arg(at));
        if (headers.headerPageCount++ == 0)
            headers.firstHeaderSequence = page.sequence;

        qsizetype offset = 0;
        for (qsizetype i = 0; i < page.lacing.size() && ended < 2; ++i) {
            const int size = uchar(page.lacing[i]);
            packet += data.mid(offset, size);
            offset += size;
            if (size == 255)
                continue;
            if (++ended == 1) {
                headers.comment = packet;
                headers.commentEnded = true;
            } else {
                headers.setup = packet;
                headers.setupEnded = true;
                if (i + 1 < page.lacing.size())
                    refuse(QStringLiteral(
                        "unsupported Ogg Vorbis layout: audio data on the setup header's page"));
            }
            packet.clear();
        }
        at = next;
    }
    headers.headerPagesEnd = at;
    if (ended == 0)
        headers.comment = packet; // as much as there is, for reading
    else if (ended == 1)
        headers.setup = packet;

    if (!IsVorbisPacket(headers.comment, '\x03'))
        refuse(QStringLiteral("damaged Ogg Vorbis headers: no comment header"));
    else if (!headers.commentEnded)
        refuse(QStringLiteral("damaged Ogg Vorbis headers: the comment header is cut short"));
    else if (!headers.setupEnded || !IsVorbisPacket(headers.setup, '\x05'))
        refuse(QStringLiteral("damaged Ogg Vorbis headers: no whole setup header"));
    return true;
}

} // namespace cq
