#pragma once
// Packets laid out on the pages of one Ogg logical stream.

#include <QByteArray>
#include <QList>

namespace cq {

// The pages that hold packets one after another: each page takes up to 255
// lacing values, a packet runs on over as many pages as it needs, and the
// last page ends with the last packet. A page on which a packet ends carries
// granule as its granule position, any other page none (all bits set).
// Sequence numbers count on from firstSequence. Returns the pages' bytes and
// sets *pageCount to their number.
QByteArray PaginateOggPackets(const QList<QByteArray> &packets, quint32 serial,
                              quint32 firstSequence, quint64 granule, int *pageCount);

} // namespace cq
