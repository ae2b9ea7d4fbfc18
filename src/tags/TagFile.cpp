#include "tags/TagFile.h"

#include "platform/AtomicFile.h"
#include "platform/FileAttributes.h"
#include "platform/TreeAnchor.h"

#include <QFile>
#include <QFileInfo>

namespace cq {

namespace {

constexpr qint64 kCopyChunk = 1 << 20;
// A write that stays inside one aligned block of this size reaches the file
// whole or not at all when the process is killed: the system copies a write
// into the file's cache block by block and only stops between blocks. 4096
// is the smallest page size of the systems we run on.
constexpr qint64 kAtomicBlock = 4096;

// Writes the bytes of patches (sorted, not overlapping) in place when the
// bytes that really change lie inside one aligned block; the part that
// stays the same is not written. False when the change is larger: then
// *tooLarge is set and nothing was written.
bool PatchInPlace(const QString &path, const QList<FilePatch> &patches, bool *tooLarge)
{
    *tooLarge = false;
    QFile file;
    if (!OpenFileForChange(file, path, true))
        return false;
    qint64 first = -1;
    qint64 last = -1;
    for (const FilePatch &patch : patches) {
        QByteArray old;
        if (!ReadAt(file, patch.pos, patch.bytes.size(), old))
            return false;
        for (qsizetype i = 0; i < old.size(); ++i) {
            if (old[i] != patch.bytes[i]) {
                if (first < 0)
                    first = patch.pos + i;
                last = patch.pos + i;
            }
        }
    }
    if (first < 0)
        return true;
    if (first / kAtomicBlock != last / kAtomicBlock) {
        *tooLarge = true;
        return false;
    }
    QByteArray span;
    if (!ReadAt(file, first, last + 1 - first, span))
        return false;
    for (const FilePatch &patch : patches) {
        const qint64 from = qMax(first, patch.pos);
        const qint64 to = qMin(last + 1, patch.pos + qint64(patch.bytes.size()));
        if (from < to)
            span.replace(from - first, to - from, patch.bytes.constData() + (from - patch.pos),
                         to - from);
    }
    // One write call: unbuffered, so it is not split up on the way.
    return file.seek(first) && file.write(span) == span.size();
}

// Copies [from, to) of source into writer.
bool CopyRange(QFile &source, qint64 from, qint64 to, AtomicFileWriter &writer)
{
    if (!source.seek(from))
        return false;
    QByteArray chunk;
    for (qint64 pos = from; pos < to;) {
        const qint64 want = qMin(kCopyChunk, to - pos);
        chunk = source.read(want);
        if (chunk.size() != want || !writer.Write(chunk))
            return false;
        pos += want;
    }
    return true;
}

// The whole file written anew through a temporary: its own bytes with the
// patches laid over them (sorted, not overlapping, inside the file).
bool RewritePatched(const QString &path, const QList<FilePatch> &patches)
{
    QFile source(path);
    if (!source.open(QIODevice::ReadOnly))
        return false;
    const qint64 size = source.size();
    AtomicFileWriter writer(path);
    qint64 pos = 0;
    for (const FilePatch &patch : patches) {
        if (!CopyRange(source, pos, patch.pos, writer) || !writer.Write(patch.bytes))
            return false;
        pos = patch.pos + patch.bytes.size();
    }
    if (!CopyRange(source, pos, size, writer))
        return false;
    source.close();
    return writer.Commit();
}

bool Rewrite(const QString &path, const QByteArray &head, qint64 keepFrom, qint64 keepTo,
             const QByteArray &tail)
{
    QFile source(path);
    if (!source.open(QIODevice::ReadOnly))
        return false;
    AtomicFileWriter writer(path);
    if (!writer.Write(head) || !CopyRange(source, keepFrom, keepTo, writer))
        return false;
    source.close();
    return writer.Write(tail) && writer.Commit();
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
    return file.open(unbuffered ? QIODevice::ReadOnly | QIODevice::Unbuffered
                                : QIODevice::ReadOnly);
}

bool MakeWritable(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile())
        return false;
    if (QFile::permissions(path) & QFileDevice::WriteOwner)
        return true;
    // The file a link leads to, and only when a write may go there.
    const QString target = ResolveChangeTarget(path);
    return !target.isEmpty() && SetReadOnly(target, false);
}

bool PatchFile(const QString &path, const QList<FilePatch> &patches)
{
    bool tooLarge = false;
    if (PatchInPlace(path, patches, &tooLarge))
        return true;
    return tooLarge && RewritePatched(path, patches);
}

bool ReplaceFileContent(const QString &path, const QByteArray &head, qint64 keepFrom, qint64 keepTo,
                        const QByteArray &tail, bool makeWritable)
{
    if (makeWritable
            ? !MakeWritable(path)
            : !QFileInfo(path).isFile() || !(QFile::permissions(path) & QFileDevice::WriteOwner))
        return false;
    const qint64 size = QFileInfo(path).size();
    if (keepFrom < 0 || keepFrom > keepTo || keepTo > size)
        return false;
    if (head.size() == keepFrom && size - keepTo == tail.size()) {
        QList<FilePatch> patches;
        if (!head.isEmpty())
            patches.append({0, head});
        if (!tail.isEmpty())
            patches.append({keepTo, tail});
        return PatchFile(path, patches);
    }
    return Rewrite(path, head, keepFrom, keepTo, tail);
}

} // namespace cq
