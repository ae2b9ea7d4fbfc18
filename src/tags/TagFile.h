#pragma once
// File access shared by the tag formats. Tags change a user's file in one of
// two ways only: bytes overwritten in place where the file keeps its length,
// or a complete new file written beside it and renamed over it
// (AtomicFileWriter), so that a failure at any point leaves the original.
// A file with other names (hard links) is never written in place: the new
// file takes this name alone, and the other names keep the old bytes and
// mode (HardLinks.h notes the split).

#include <QByteArray>
#include <QList>
#include <QString>

class QFile;

namespace cq {

// Reads exactly count bytes at pos; false when fewer can be read.
bool ReadAt(QFile &file, qint64 pos, qint64 count, QByteArray &out);
// Opens path for reading. Unbuffered suits a few exact reads at known
// places (a tag's header and end), which then cost one system call each.
bool OpenForRead(QFile &file, const QString &path, bool unbuffered = false);
// Clears the attributes that stop a write: the file becomes writable for its
// owner. False when the file does not exist or cannot be changed.
bool MakeWritable(const QString &path);
// Bytes to put at pos in a file, over bytes it already has.
struct FilePatch
{
    qint64 pos = 0;
    QByteArray bytes;
};
// Puts the patches (sorted by position, not overlapping, inside the file)
// into the file at path, whose length stays. Only the bytes that change are
// written, in place when they lie close enough together that a process
// killed meanwhile leaves either all or none of them and the file has no
// other names; otherwise the whole file is rewritten through a temporary file. False on any failure, with the
// original left as it was.
bool PatchFile(const QString &path, const QList<FilePatch> &patches);
// A region [pos, pos + length) of a file replaced by bytes of any length.
struct FileSplice
{
    qint64 pos = 0;
    qint64 length = 0;
    QByteArray bytes;
};
// Replaces the regions (sorted by position, not overlapping, inside the file)
// of the file at path. When every region keeps its length this is PatchFile;
// otherwise the whole file is rewritten through a temporary file. Every
// content change of a tag goes through here or PatchFile, which record it in
// the run's journal ahead of making it (the old bytes of the changed regions
// only). False on any failure, with the original left as it was.
bool SpliceFile(const QString &path, const QList<FileSplice> &splices);
// Makes the file at path hold head, then its own bytes [keepFrom, keepTo),
// then tail. When head and tail fit exactly where the old bytes around the
// kept range were, they are written as by PatchFile; otherwise the whole file
// is rewritten through a temporary file. The file must exist; with makeWritable
// a read-only file is made writable first, without it a read-only file is
// refused. False on any failure, with the original left as it was.
bool ReplaceFileContent(const QString &path, const QByteArray &head, qint64 keepFrom, qint64 keepTo,
                        const QByteArray &tail, bool makeWritable = true);

} // namespace cq
