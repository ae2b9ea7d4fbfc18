#include "tags/TagFile.h"

#include "platform/AtomicFile.h"

#include <QFile>
#include <QFileInfo>

namespace cq {

namespace {

constexpr qint64 kCopyChunk = 1 << 20;

bool WriteInPlace(const QString &path, const QByteArray &head, qint64 tailPos,
                  const QByteArray &tail)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return false;
    if (!head.isEmpty() && (!file.seek(0) || file.write(head) != head.size()))
        return false;
    if (!tail.isEmpty() && (!file.seek(tailPos) || file.write(tail) != tail.size()))
        return false;
    return file.flush();
}

bool Rewrite(const QString &path, const QByteArray &head, qint64 keepFrom, qint64 keepTo,
             const QByteArray &tail)
{
    QFile source(path);
    if (!source.open(QIODevice::ReadOnly) || !source.seek(keepFrom))
        return false;
    AtomicFileWriter writer(path);
    if (!writer.write(head))
        return false;
    QByteArray chunk;
    for (qint64 pos = keepFrom; pos < keepTo;) {
        const qint64 want = qMin(kCopyChunk, keepTo - pos);
        chunk = source.read(want);
        if (chunk.size() != want || !writer.write(chunk))
            return false;
        pos += want;
    }
    source.close();
    return writer.write(tail) && writer.commit();
}

} // namespace

bool ReadAt(QFile &file, qint64 pos, qint64 count, QByteArray &out)
{
    out.clear();
    if (pos < 0 || count < 0 || !file.seek(pos))
        return false;
    // QIODevice::read allocates the whole count first: a count read from the
    // file itself must not reserve more than the file still holds.
    const qint64 available = qMax<qint64>(0, file.size() - pos);
    out = file.read(qMin(count, available));
    return out.size() == count;
}

bool OpenForRead(QFile &file, const QString &path, bool unbuffered)
{
    file.setFileName(path);
    return file.open(unbuffered ? QIODevice::ReadOnly | QIODevice::Unbuffered : QIODevice::ReadOnly);
}

bool MakeWritable(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile())
        return false;
    const QFileDevice::Permissions perms = QFile::permissions(path);
    if (perms & QFileDevice::WriteOwner)
        return true;
    return QFile::setPermissions(path, perms | QFileDevice::WriteOwner);
}

bool ReplaceFileContent(const QString &path, const QByteArray &head, qint64 keepFrom,
                        qint64 keepTo, const QByteArray &tail, bool makeWritable)
{
    if (makeWritable ? !MakeWritable(path)
                     : !QFileInfo(path).isFile() || !(QFile::permissions(path) & QFileDevice::WriteOwner))
        return false;
    const qint64 size = QFileInfo(path).size();
    if (keepFrom < 0 || keepFrom > keepTo || keepTo > size)
        return false;
    if (head.size() == keepFrom && size - keepTo == tail.size())
        return WriteInPlace(path, head, keepTo, tail);
    return Rewrite(path, head, keepFrom, keepTo, tail);
}

} // namespace cq
