#include "tags/TagFile.h"

#include "platform/AtomicFile.h"
#include "platform/ChangeJournal.h"
#include "platform/FileAttributes.h"
#include "platform/HardLinks.h"
#include "platform/TreeAnchor.h"
#include "tags/TagWriteNote.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <optional>
#include <vector>

namespace cq {

namespace {

// Notes why a write fails (TagWriteNote.h); false, to return.
bool NoteFailure(const QString &reason)
{
    NoteTagWriteFailure(reason);
    return false;
}

constexpr qint64 kCopyChunk = 1 << 20;
// A write that stays inside one aligned block of this size reaches the file
// whole or not at all when the process is killed: the system copies a write
// into the file's cache block by block and only stops between blocks. 4096
// is the smallest page size of the systems we run on.
constexpr qint64 kAtomicBlock = 4096;

// Writes the bytes of patches (sorted, not overlapping) in place when the
// bytes that really change lie inside one aligned block; the part that
// stays the same is not written. False when the change must be written
// through a new file instead: then *rewrite is set and nothing was written.
// That is so when the change is larger, and when the file has other names
// (hard links), which keep the old bytes.
bool PatchInPlace(const QString &path, const QList<FilePatch> &patches, bool *rewrite)
{
    *rewrite = false;
    QFile file;
    QString error;
    if (!OpenFileForChange(file, path, true, &error))
        return NoteFailure(error);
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
    if (first / kAtomicBlock != last / kAtomicBlock || HasOtherNames(file)) {
        *rewrite = true;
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
    return (file.seek(first) && file.write(span) == span.size()) || NoteFailure(file.errorString());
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
// splices (sorted, not overlapping, inside the file) made.
bool RewriteSpliced(const QString &path, const QList<FileSplice> &splices)
{
    QFile source(path);
    if (!source.open(QIODevice::ReadOnly))
        return NoteFailure(source.errorString());
    const qint64 size = source.size();
    AtomicFileWriter writer(path);
    // The writer's error names the cause (no space left, permission); else
    // the file could not be read as it was.
    const auto fail = [&] {
        return NoteFailure(writer.ErrorString().isEmpty()
                               ? QStringLiteral("file changed during the run")
                               : writer.ErrorString());
    };
    qint64 pos = 0;
    for (const FileSplice &splice : splices) {
        if (!CopyRange(source, pos, splice.pos, writer) || !writer.Write(splice.bytes))
            return fail();
        pos = splice.pos + splice.length;
    }
    if (!CopyRange(source, pos, size, writer))
        return fail();
    source.close();
    return writer.Commit() || fail();
}

// Records the splices in the run's journal ahead of them, each with the old
// bytes it replaces; a splice that changes nothing is left out, and *entry
// stays empty when nothing changes or nothing is recorded. False when the
// file cannot be read or the record not written: nothing may be changed.
bool RecordSplices(const QString &path, const QList<FileSplice> &splices,
                   std::optional<JournalEntry> *entry)
{
    if (!JournalRecording())
        return true;
    QFile file;
    if (!OpenForRead(file, path))
        return NoteFailure(file.errorString());
    const qint64 oldSize = file.size();
    qint64 newSize = oldSize;
    std::vector<ContentSplice> changes;
    for (const FileSplice &splice : splices) {
        QByteArray old;
        if (!ReadAt(file, splice.pos, splice.length, old))
            return NoteFailure(QStringLiteral("file changed during the run"));
        newSize += splice.bytes.size() - splice.length;
        if (old != splice.bytes)
            changes.push_back({splice.pos, old, splice.bytes});
    }
    file.close();
    if (changes.empty())
        return true;
    entry->emplace(JournalEntry::ContentChanged(path, oldSize, newSize, changes));
    return (*entry)->Ok() || NoteFailure(QStringLiteral("the run's journal could not be written"));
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
    if (target.isEmpty())
        return NoteFailure(QStringLiteral("the file lies outside the start folder"));
    return SetReadOnly(target, false)
        || NoteFailure(QStringLiteral("permission denied: the file cannot be made writable"));
}

bool PatchFile(const QString &path, const QList<FilePatch> &patches)
{
    QList<FileSplice> splices;
    for (const FilePatch &patch : patches)
        splices.append({patch.pos, patch.bytes.size(), patch.bytes});
    std::optional<JournalEntry> entry;
    if (!RecordSplices(path, splices, &entry))
        return false;
    // One record for the change, however it is made.
    const JournalQuiet quiet;
    bool rewrite = false;
    if (!PatchInPlace(path, patches, &rewrite) && !(rewrite && RewriteSpliced(path, splices)))
        return false;
    if (entry)
        entry->Done();
    return true;
}

bool SpliceFile(const QString &path, const QList<FileSplice> &splices)
{
    const bool sameLength = std::all_of(splices.begin(), splices.end(), [](const FileSplice &s) {
        return s.length == s.bytes.size();
    });
    if (sameLength) {
        QList<FilePatch> patches;
        for (const FileSplice &splice : splices)
            if (!splice.bytes.isEmpty())
                patches.append({splice.pos, splice.bytes});
        return PatchFile(path, patches);
    }
    std::optional<JournalEntry> entry;
    if (!RecordSplices(path, splices, &entry))
        return false;
    const JournalQuiet quiet;
    if (!RewriteSpliced(path, splices))
        return false;
    if (entry)
        entry->Done();
    return true;
}

bool ReplaceFileContent(const QString &path, const QByteArray &head, qint64 keepFrom, qint64 keepTo,
                        const QByteArray &tail, bool makeWritable)
{
    if (makeWritable ? !MakeWritable(path) : !QFileInfo(path).isFile())
        return false;
    if (!makeWritable && !(QFile::permissions(path) & QFileDevice::WriteOwner))
        return NoteFailure(QStringLiteral("permission denied: the file is read-only"));
    const qint64 size = QFileInfo(path).size();
    if (keepFrom < 0 || keepFrom > keepTo || keepTo > size)
        return NoteFailure(QStringLiteral("file changed during the run"));
    QList<FileSplice> splices;
    if (keepFrom > 0 || !head.isEmpty())
        splices.append({0, keepFrom, head});
    if (keepTo < size || !tail.isEmpty())
        splices.append({keepTo, size - keepTo, tail});
    return SpliceFile(path, splices);
}

} // namespace cq
