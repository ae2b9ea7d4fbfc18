/*
 * Lays packets out as Ogg pages. Each packet is split into lacing segments of at most 255 bytes,
 * and each page takes up to 255 segments. Whether a packet is still open is carried from one page
 * to the next. Each page's checksum covers its serialised header, with the checksum field 0, and
 * its data.
 */
#include "tags/OggPagination.h"

#include "tags/OggPage.h"

namespace cq {

namespace {

// One lacing value's stretch of a packet.
struct Segment
{
    // Points into the caller's packet list, which must outlive the segments; bytes are copied only
    // when pages are built.
    const QByteArray *packet = nullptr;
    qsizetype offset = 0;
    int size = 0; // below 255 when the packet ends with it
};

QList<Segment> SegmentsOf(const QList<QByteArray> &packets)
{
    QList<Segment> segments;
    for (const QByteArray &packet : packets) {
        // A packet of a multiple of 255 bytes ends with a segment of 0.
        for (qsizetype offset = 0;; offset += 255) {
            // 600 bytes give 255, 255, 90; 510 bytes give 255, 255, 0; an empty packet gives one
            // segment of 0.
            const int size = int(qMin<qsizetype>(255, packet.size() - offset));
            segments.append({&packet, offset, size});
            if (size < 255)
                break;
        }
    }
    return segments;
}

} // namespace

QByteArray PaginateOggPackets(const QList<QByteArray> &packets, quint32 serial,
                              quint32 firstSequence, quint64 granule, int *pageCount)
{
    const QList<Segment> segments = SegmentsOf(packets);
    QByteArray out;
    int count = 0;
    bool insidePacket = false;
    // With no packets there are no segments: the output is empty and *pageCount is 0.
    for (qsizetype first = 0; first < segments.size(); first += 255, ++count) {
        OggPageHeader page;
        page.serial = serial;
        page.sequence = firstSequence + quint32(count);
        // Continued when the previous page's last segment was 255 bytes, so its packet runs on
        // here.
        page.flags = insidePacket ? OggPageHeader::kContinued : 0;
        page.granule = OggPageHeader::kNoGranule;
        QByteArray data;
        const qsizetype end = qMin<qsizetype>(first + 255, segments.size());
        for (qsizetype i = first; i < end; ++i) {
            const Segment &segment = segments[i];
            page.lacing += char(segment.size);
            data.append(segment.packet->constData() + segment.offset, segment.size);
            // A page on which no packet ends keeps kNoGranule.
            insidePacket = segment.size == 255;
            if (!insidePacket)
                page.granule = granule;
        }
        // Serialised twice: once with 0 to compute the checksum over the header, then with the
        // result.
        out += page.Serialise(OggPageChecksum(page.Serialise(0), data));
        out += data;
    }
    *pageCount = count;
    return out;
}

} // namespace cq
