/*
 * Makes and removes folders and files, confined to the run's anchor. On Windows each call is a
 * plain Qt call, refused when an anchor is installed and the path lies outside it. On POSIX each
 * call resolves the path to a parent handle and a name with ChangePath, then acts with the *at
 * system calls so that nothing follows a link. It writes its journal record first and marks it
 * Done only after the change succeeded.
 */
#include "platform/FolderChanges.h"

#include "platform/ChangeJournal.h"
#include "platform/PlatformErrors.h"
#include "platform/TreeAnchor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <optional>
#include <vector>

#ifndef Q_OS_WIN
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace cq {

#ifdef Q_OS_WIN

namespace {
bool Outside(const QString &nativePath)
{
    const TreeAnchor *anchor = ActiveAnchor();
    // Without an anchor, nothing counts as outside.
    return anchor && !anchor->levelsOf(nativePath, nullptr);
}
} // namespace

bool MakeFolder(const QString &nativePath, QString *error)
{
    if (Outside(nativePath) || !QDir().mkdir(nativePath))
        return Fail(error, QStringLiteral("cannot create the folder %1").arg(nativePath));
    return true;
}

bool MakeFolderPath(const QString &nativePath, QString *error)
{
    if (Outside(nativePath) || !QDir().mkpath(nativePath))
        return Fail(error, QStringLiteral("cannot create the folder %1").arg(nativePath));
    return true;
}

bool RemoveFolderIfEmpty(const QString &nativePath)
{
    return !Outside(nativePath) && QDir().rmdir(nativePath);
}

bool RemoveFile(const QString &nativePath, QString *error)
{
    if (Outside(nativePath) || !QFile::remove(nativePath))
        return Fail(error, QStringLiteral("cannot delete %1").arg(nativePath));
    return true;
}

#else

namespace {

QString ErrorText(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

bool IsRealFolderAt(int dir, const char *name)
{
    struct stat st;
    // AT_SYMLINK_NOFOLLOW makes a link to a folder fail the test.
    return ::fstatat(dir, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
}

// A real folder without entries: only those are worth a journal record, as
// every other removal fails.
bool IsEmptyFolderAt(int dir, const char *name)
{
    const int fd = ::openat(dir, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    // On success the listing owns fd, and closedir below closes it; only a failed fdopendir needs
    // the close by hand.
    DIR *listing = ::fdopendir(fd);
    if (!listing) {
        ::close(fd);
        return false;
    }
    bool empty = true;
    while (const dirent *e = ::readdir(listing)) {
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) {
            empty = false;
            break;
        }
    }
    ::closedir(listing);
    return empty;
}

// The levels of the path that do not exist yet, the outermost first.
QStringList MissingLevels(const QString &nativePath)
{
    QStringList missing;
    QString level = QDir::cleanPath(nativePath);
    struct stat st;
    // Climbs until a level exists or lstat fails for a reason other than ENOENT: with only /a
    // present, /a/b/c gives /a/b, then /a/b/c.
    while (!level.isEmpty() && ::lstat(QFile::encodeName(level).constData(), &st) != 0
           && errno == ENOENT) {
        missing.prepend(QDir::toNativeSeparators(level));
        const QString parent = QFileInfo(level).path();
        // The root is its own parent; this ends the climb when even the root is missing.
        if (parent == level)
            break;
        level = parent;
    }
    return missing;
}

} // namespace

bool MakeFolder(const QString &nativePath, QString *error)
{
    const ChangePath at(nativePath);
    if (!at.Ok())
        return Fail(error,
                    QStringLiteral("cannot create the folder %1: %2")
                        .arg(nativePath, ErrorText(at.Error())));
    JournalEntry entry = JournalEntry::FolderMade(nativePath);
    if (!entry.Ok())
        return Fail(error, JournalFailureText(nativePath));
    // The 0777 is reduced by the process umask, as mkdirat does.
    if (::mkdirat(at.Dir(), at.Name(), 0777) != 0)
        return Fail(
            error,
            QStringLiteral("cannot create the folder %1: %2").arg(nativePath, ErrorText(errno)));
    entry.Done();
    return true;
}

namespace {

bool MakeFolderPathUnrecorded(const QString &nativePath, QString *error)
{
    const TreeAnchor *anchor = ActiveAnchor();
    if (!anchor) {
        // Without an anchor, an existing real folder is accepted, and after mkpath the result must
        // be a real folder, not a link.
        if (QFileInfo(nativePath).isDir() && !QFileInfo(nativePath).isSymLink())
            return true;
        if (!QDir().mkpath(nativePath) || !QFileInfo(nativePath).isDir()
            || QFileInfo(nativePath).isSymLink())
            return Fail(error, QStringLiteral("cannot create the folder %1").arg(nativePath));
        return true;
    }
    QStringList levels;
    // LevelsOf returning false for a path that Contains accepts means the anchor's own folder; any
    // other path without levels lies outside.
    if (!anchor->LevelsOf(nativePath, &levels) && anchor->Contains(nativePath))
        return true; // the anchor's own folder, held open
    if (levels.isEmpty())
        return Fail(error,
                    QStringLiteral("%1 lies outside %2")
                        .arg(nativePath, QDir::toNativeSeparators(anchor->Root())));
    // Level by level from the anchor: each one made when missing and opened
    // without following a link, so a level swapped for a link stops the walk.
    int dir = anchor->OpenLevels({});
    for (const QString &level : levels) {
        if (dir < 0)
            break;
        const QByteArray name = QFile::encodeName(level);
        // An existing level is accepted here. The open that follows needs O_DIRECTORY and
        // O_NOFOLLOW, so a file or link at that level cannot be opened as the next folder, and dir
        // becomes -1.
        if (::mkdirat(dir, name.constData(), 0777) != 0 && errno != EEXIST)
            break;
        const int next = ::openat(dir, name.constData(),
                                  O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        ::close(dir);
        dir = next;
    }
    if (dir < 0)
        return Fail(
            error,
            QStringLiteral("cannot create the folder %1: %2").arg(nativePath, ErrorText(errno)));
    ::close(dir);
    return true;
}

} // namespace

bool MakeFolderPath(const QString &nativePath, QString *error)
{
    // Every level it is about to make is recorded first.
    std::vector<JournalEntry> entries;
    // Without a recorder, no records are made and MissingLevels is not run.
    if (ActiveRecorder()) {
        for (const QString &level : MissingLevels(nativePath)) {
            entries.push_back(JournalEntry::FolderMade(level));
            if (!entries.back().Ok())
                return Fail(error, JournalFailureText(level));
        }
    }
    // All records exist before the first folder is made, and each is marked Done only when the
    // whole path was made.
    const bool made = MakeFolderPathUnrecorded(nativePath, error);
    if (made)
        for (JournalEntry &entry : entries)
            entry.Done();
    return made;
}

bool RemoveFolderIfEmpty(const QString &nativePath)
{
    const ChangePath at(nativePath);
    if (!at.Ok() || !IsRealFolderAt(at.Dir(), at.Name()))
        return false;
    std::optional<JournalEntry> entry;
    // When no recorder is active, the emptiness test is skipped and nothing is recorded.
    if (ActiveRecorder() && IsEmptyFolderAt(at.Dir(), at.Name())) {
        entry.emplace(JournalEntry::FolderRemoved(nativePath));
        // If the record cannot be written, the folder stays.
        if (!entry->Ok())
            return false;
    }
    if (::unlinkat(at.Dir(), at.Name(), AT_REMOVEDIR) != 0)
        return false;
    if (entry)
        entry->Done();
    return true;
}

bool RemoveFile(const QString &nativePath, QString *error)
{
    const ChangePath at(nativePath);
    if (!at.Ok())
        return Fail(error,
                    QStringLiteral("cannot delete %1: %2").arg(nativePath, ErrorText(at.Error())));
    // A file removed is gone for good: recorded as what no undo brings back.
    JournalEntry entry = JournalEntry::DeletedForGood(nativePath);
    if (!entry.Ok())
        return Fail(error, JournalFailureText(nativePath));
    // Flags 0 remove a file or a link itself; unlinkat refuses a folder here.
    if (::unlinkat(at.Dir(), at.Name(), 0) != 0)
        return Fail(error,
                    QStringLiteral("cannot delete %1: %2").arg(nativePath, ErrorText(errno)));
    entry.Done();
    return true;
}

#endif

} // namespace cq
