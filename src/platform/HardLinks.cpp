/*
 * On POSIX, it detects regular files whose link count is above one and gives a name its own copy.
 * The copy streams the old bytes through an AtomicFileWriter that takes the name on Commit. On
 * Windows, detection always answers false and a split always fails. A process-wide set guarded by
 * a mutex holds cleaned path keys: NoteHardLinkSplit adds one and TakeHardLinkSplit removes it, so
 * each split is reported at most once, from whichever thread asks.
 */
#include "platform/HardLinks.h"

#include "platform/AtomicFile.h"
#include "platform/ChangeJournal.h"
#include "platform/PlatformErrors.h"
#include "platform/TreeAnchor.h"

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QSet>

#ifndef Q_OS_WIN
#include <sys/stat.h>
#endif

namespace cq {

namespace {

// The paths split off and not yet told, for the whole process: a scan and
// the write that follows it may run on different threads.
QMutex g_splitsLock;
QSet<QString> g_splits;

// Cleaning makes spellings of one path share a note, e.g. "a//b/./c" and "a/b/c" both become
// "a/b/c".
QString SplitKey(const QString &nativePath)
{
    return QDir::cleanPath(QDir::fromNativeSeparators(nativePath));
}

} // namespace

#ifdef Q_OS_WIN

bool HasOtherNames(const QFile &file)
{
    Q_UNUSED(file);
    return false;
}

bool FileHasOtherNames(const QString &nativePath)
{
    Q_UNUSED(nativePath);
    return false;
}

bool SplitHardLink(const QString &nativePath, unsigned mode, QString *error)
{
    Q_UNUSED(mode);
    return Fail(error, QStringLiteral("cannot give %1 a file of its own here").arg(nativePath));
}

#else

bool HasOtherNames(const QFile &file)
{
    struct stat st;
    // The stat is taken on the open handle, so a later rename of the path cannot change the
    // answer. A handle of -1 gives false without a call. Only regular files count; other types'
    // link counts are ignored.
    return file.handle() >= 0 && ::fstat(file.handle(), &st) == 0 && S_ISREG(st.st_mode)
        && st.st_nlink > 1;
}

bool FileHasOtherNames(const QString &nativePath)
{
    struct stat st;
    // lstat examines a final symbolic link itself, which is never regular, so a link gives false.
    return ::lstat(QFile::encodeName(nativePath).constData(), &st) == 0 && S_ISREG(st.st_mode)
        && st.st_nlink > 1;
}

bool SplitHardLink(const QString &nativePath, unsigned mode, QString *error)
{
    QFile source;
    struct stat st;
    if (!OpenFileForCopy(source, nativePath, error))
        return false;
    // The size and time are taken from the opened handle, so the later size check compares against
    // the bytes actually read.
    if (::fstat(source.handle(), &st) != 0)
        return Fail(error,
                    QStringLiteral("cannot read %1: %2").arg(nativePath, LastSystemErrorText()));
    // The copy holds the very bytes the name had: no change to record. The
    // caller records the change it splits the name off for.
    const JournalQuiet quiet;
    AtomicFileWriter writer(nativePath);
    writer.SetMode(mode);
    // The time is passed as nanoseconds: 2 s and 5 ns gives 2000000005.
    writer.SetModifiedTime(qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec);
    constexpr qint64 kChunk = 1 << 20;
    qint64 copied = 0;
    for (;;) {
        const QByteArray chunk = source.read(kChunk);
        // An empty read means either end of file or a read error; the check after the loop tells
        // them apart.
        if (chunk.isEmpty())
            break;
        if (!writer.Write(chunk))
            return Fail(error, writer.ErrorString());
        copied += chunk.size();
    }
    // A read error, or a byte count different from the size fstat gave, returns before Commit.
    if (source.error() != QFileDevice::NoError || copied != qint64(st.st_size))
        return Fail(error, QStringLiteral("%1 changed while it was copied").arg(nativePath));
    return writer.Commit() || Fail(error, writer.ErrorString());
}

#endif

void NoteHardLinkSplit(const QString &nativePath)
{
    const QMutexLocker lock(&g_splitsLock);
    g_splits.insert(SplitKey(nativePath));
}

bool TakeHardLinkSplit(const QString &nativePath)
{
    const QMutexLocker lock(&g_splitsLock);
    // QSet::remove is true only when the key was present, so a second call for the same path
    // answers false.
    return g_splits.remove(SplitKey(nativePath));
}

QString HardLinkSplitText()
{
    return QStringLiteral("hard link split: the other names keep the old content");
}

} // namespace cq
