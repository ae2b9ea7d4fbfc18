/*
 * Helpers the stream readers share: the length of an ID3v2 tag that opens a file, read from its
 * 10-byte header; a 32-bit value as four little-endian bytes; and an overwrite of a file's
 * existing bytes that never changes its length.
 */
#include "tags/StreamIO.h"

#include "platform/FileAttributes.h"
#include "tags/TID3v2.h"
#include "tags/TagFile.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>

namespace cq {

qint64 LeadingId3v2Size(QFile &file)
{
    QByteArray header;
    if (!ReadAt(file, 0, 10, header))
        return 0;
    return TID3v2::TagSizeFromHeader(header, file.size());
}

QByteArray LeBytes32(quint32 value)
{
    QByteArray bytes(4, '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}

bool OverwriteInPlace(const QString &path, qint64 pos, const QByteArray &bytes)
{
    if (!ResetToArchiveOnly(path))
        return false;
    if (pos < 0 || pos + bytes.size() > QFileInfo(path).size())
        return false;
    return PatchFile(path, {{pos, bytes}});
}

} // namespace cq
