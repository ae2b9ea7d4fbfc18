/*
 * Copies and moves single files. CopyFileTo streams the source into an AtomicFileWriter, commits
 * it and then copies the times onto the committed path. MoveFileNoReplace writes one journal
 * record and tries a rename that never replaces. Across file systems it falls back to a copy
 * followed by a removal, and it marks the record done only when the whole move succeeded.
 */
#include "platform/PlatformErrors.h"
#include "platform/FileCopy.h"

#include "platform/AtomicFile.h"
#include "platform/ChangeJournal.h"
#include "platform/FolderChanges.h"
#include "platform/FolderListing.h"
#include "platform/RenameNoReplace.h"

#include <QFile>
#include <QFileInfo>

#ifndef Q_OS_WIN
#include "platform/TreeAnchor.h"

#include <fcntl.h>
#include <sys/stat.h>
#endif

namespace cq {

namespace {

void CopyModificationTime(const QString &src, const QString &dst)
{
#ifdef Q_OS_WIN
    QFile f(dst);
    if (f.open(QIODevice::ReadWrite | QIODevice::ExistingOnly))
        f.setFileTime(QFileInfo(src).lastModified(), QFileDevice::FileModificationTime);
#else
    struct stat st;
    // stat follows a link at src. Both the access and the modification time are carried over. If
    // stat fails, or the target cannot be resolved, the times are not copied and the copy still
    // counts as made.
    if (::stat(QFile::encodeName(src).constData(), &st) != 0)
        return;
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    const ChangePath at(dst);
    if (at.Ok())
        ::utimensat(at.Dir(), at.Name(), times, AT_SYMLINK_NOFOLLOW);
#endif
}

} // namespace

bool CopyFileTo(const QString &src, const QString &dst, bool replace, QString *error)
{
    QFile in(src);
    if (!QFileInfo(src).isFile() || !in.open(QIODevice::ReadOnly))
        return Fail(error, QStringLiteral("cannot read %1").arg(src));
    if (!replace && PathExists(dst))
        return Fail(error, QStringLiteral("%1 already exists").arg(dst));

    AtomicFileWriter out(dst);
    out.SetReplaceExisting(replace);
    out.SetPermissionSource(src);
    // One mebibyte is read at a time: a 3 MiB file takes three full reads, and a fourth read
    // returns 0 and ends the loop.
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    for (;;) {
        const qint64 n = in.read(buffer.data(), buffer.size());
        if (n < 0)
            return Fail(error, QStringLiteral("cannot read %1: %2").arg(src, in.errorString()));
        if (n == 0)
            break;
        if (!out.Write(buffer.constData(), n))
            return Fail(error, out.ErrorString());
    }
    if (!out.Commit())
        return Fail(error, out.ErrorString());
    // TargetPath is used for the times, since the data reached it through a temporary name.
    CopyModificationTime(src, out.TargetPath());
    return true;
}

namespace {

bool MoveFileUnrecorded(const QString &src, const QString &dst, QString *error)
{
    if (RenameNoReplace(src, dst, error))
        return true;
    // Only a rename refused for crossing devices falls back, and only for a regular file; a folder
    // or a link across devices fails with the rename's error.
    if (!LastRenameCrossedDevices() || !QFileInfo(src).isFile() || IsSymbolicLink(src))
        return false;
    if (!CopyFileTo(src, dst, false, error))
        return false;
    if (!RemoveFile(src)) {
        // Keep the original rather than leave two half-owned copies: the copy
        // goes again and the move reports failure.
        RemoveFile(dst);
        return Fail(error, QStringLiteral("cannot remove %1 after copying it").arg(src));
    }
    return true;
}

} // namespace

bool MoveFileNoReplace(const QString &src, const QString &dst, QString *error)
{
    // A move across volumes (a copy and a removal) is one move in the journal.
    JournalEntry entry = JournalEntry::Renamed(src, dst);
    if (!entry.Ok())
        return Fail(error, JournalFailureText(src));
    const JournalQuiet quiet;
    if (!MoveFileUnrecorded(src, dst, error))
        return false;
    entry.Done();
    return true;
}

} // namespace cq
