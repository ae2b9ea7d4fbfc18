#pragma once
// The pages of an Ogg Vorbis stream after its header pages: the check that
// the file holds that one stream, and the new sequence numbers they take when
// the number of header pages before them changes.

#include "tags/TagFile.h"

#include <QList>
#include <QString>

class QFile;

namespace cq {

// Walks the pages from pos to the end of the file. Each must belong to the
// stream of serial: a page that begins a stream makes the file a chained
// stream, a page of another stream a multiplexed one, and so does a last page
// of another stream where the walk cannot reach the end. With a shift other
// than 0 each page gets shift added to its sequence number: one splice of 8
// bytes a page (the sequence number and the checksum that goes with it) is
// appended to *renumbering; a file whose pages cannot all be reached then is
// refused. False with *refusal set (the reason, for the user) when the file
// must not be rewritten.
bool ScanOggStreamTail(QFile &file, qint64 pos, quint32 serial, qint64 shift,
                       QList<FileSplice> *renumbering, QString *refusal);

} // namespace cq
