#pragma once
// Stream access shared by the Ogg, FLAC, WMA and duration readers.

#include <QByteArray>
#include <QString>

class QFile;

namespace cq {

// Size of an ID3v2 tag at the start of the open file: the header's size plus
// 10, plus 10 more with a footer; 0 without a tag or when it would be larger
// than the file.
qint64 LeadingId3v2Size(QFile &file);

// The four little-endian bytes of value.
QByteArray LeBytes32(quint32 value);

// Writes bytes over the file's own bytes at pos; the write must end inside the
// file, so its length never changes. The file is made writable first. Written
// as by PatchFile: in place when the change is small, otherwise through a
// temporary file.
bool OverwriteInPlace(const QString &path, qint64 pos, const QByteArray &bytes);

} // namespace cq
