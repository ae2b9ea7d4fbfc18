#include "platform/ChangeJournal.h"
#include "platform/PlatformErrors.h"
#include "platform/RenameNoReplace.h"
#include "platform/TreeAnchor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <optional>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/syscall.h>
#ifndef RENAME_NOREPLACE
#define RENAME_NOREPLACE (1 << 0)
#endif
#endif
#endif

namespace cq {

namespace {

thread_local bool t_crossedDevices = false;

} // namespace

bool LastRenameCrossedDevices()
{
    return t_crossedDevices;
}

#ifdef Q_OS_WIN

bool RenameNoReplace(const QString &from, const QString &to, QString *error)
{
    t_crossedDevices = false;
    // Without MOVEFILE_REPLACE_EXISTING the call never replaces a target; a
    // case-only rename of one file is allowed by the system itself.
    if (::MoveFileExW(reinterpret_cast<const wchar_t *>(from.utf16()),
                      reinterpret_cast<const wchar_t *>(to.utf16()), 0))
        return true;
    const DWORD code = ::GetLastError();
    t_crossedDevices = code == ERROR_NOT_SAME_DEVICE;
    return Fail(error, QStringLiteral("cannot rename %1 to %2 (error %3)").arg(from, to).arg(code));
}

bool RenameNoReplaceWithoutFlag(const QString &from, const QString &to, QString *error)
{
    return RenameNoReplace(from, to, error);
}

bool RenameNoReplaceOutOfTree(const QString &from, const QString &to, QString *error)
{
    return RenameNoReplace(from, to, error);
}

bool RenameNoReplaceIntoTree(const QString &from, const QString &to, QString *error)
{
    return RenameNoReplace(from, to, error);
}

#else

namespace {

QString ErrnoText(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

// True when the folder of path holds an entry spelt exactly like its name
// (not merely equal to it without regard to case).
bool ExactEntryExists(const QString &path)
{
    const QFileInfo info(path);
    return QDir(info.path())
        .entryList(QDir::AllEntries | QDir::Hidden | QDir::System)
        .contains(info.fileName(), Qt::CaseSensitive);
}

bool SameFile(const ChangePath &a, const ChangePath &b)
{
    struct stat sa, sb;
    return ::fstatat(a.Dir(), a.Name(), &sa, AT_SYMLINK_NOFOLLOW) == 0
        && ::fstatat(b.Dir(), b.Name(), &sb, AT_SYMLINK_NOFOLLOW) == 0 && sa.st_dev == sb.st_dev
        && sa.st_ino == sb.st_ino;
}

// 0 on success, else an errno value; EINVAL / ENOSYS when the file system or
// kernel lacks the no-replace flag.
int RenameAtomicNoReplace(const ChangePath &from, const ChangePath &to)
{
#if defined(__linux__) && defined(SYS_renameat2)
    if (::syscall(SYS_renameat2, from.Dir(), from.Name(), to.Dir(), to.Name(), RENAME_NOREPLACE)
        == 0)
        return 0;
    return errno;
#else
    (void)from;
    (void)to;
    return ENOSYS;
#endif
}

// For file systems without the flag: a hard link fails on an existing target,
// and removing the old name then finishes the move. Folders (and file
// systems without hard links) fall back to checking first; the window between
// check and rename is the only place a target could appear unnoticed.
int RenameByLinkOrCheck(const ChangePath &from, const ChangePath &to)
{
    struct stat st;
    if (::fstatat(from.Dir(), from.Name(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno;
    if (!S_ISDIR(st.st_mode)) {
        if (::linkat(from.Dir(), from.Name(), to.Dir(), to.Name(), 0) == 0) {
            if (::unlinkat(from.Dir(), from.Name(), 0) == 0)
                return 0;
            const int code = errno;
            ::unlinkat(to.Dir(), to.Name(), 0);
            return code;
        }
        if (errno == EEXIST || errno == EXDEV || errno == ENOENT || errno == EACCES)
            return errno;
    }
    if (::fstatat(to.Dir(), to.Name(), &st, AT_SYMLINK_NOFOLLOW) == 0)
        return EEXIST;
    if (::renameat(from.Dir(), from.Name(), to.Dir(), to.Name()) == 0)
        return 0;
    return errno;
}

} // namespace

namespace {

bool RenameImpl(const QString &from, const QString &to, bool useFlag, ChangePath::Mode sourceMode,
                ChangePath::Mode targetMode, QString *error)
{
    t_crossedDevices = false;
    if (from.isEmpty() || to.isEmpty())
        return Fail(error, QStringLiteral("empty path"));
    if (QFile::encodeName(from) == QFile::encodeName(to))
        return Fail(error, QStringLiteral("cannot rename %1 onto itself").arg(from));
    // Both ends resolved beneath the run's anchor, when one is installed.
    const ChangePath f(from, sourceMode);
    const ChangePath t(to, targetMode);
    if (!f.Ok() || !t.Ok())
        return Fail(error,
                    QStringLiteral("cannot rename %1 to %2: %3")
                        .arg(from, to, ErrnoText(f.Ok() ? t.Error() : f.Error())));
    // A move in or out of the trash is recorded by the trash's own helpers.
    std::optional<JournalQuiet> quiet;
    if (sourceMode != ChangePath::Anchored || targetMode != ChangePath::Anchored)
        quiet.emplace();
    JournalEntry entry = JournalEntry::Renamed(from, to);
    if (!entry.Ok())
        return Fail(error, JournalFailureText(from));

    int code = useFlag ? RenameAtomicNoReplace(f, t) : ENOSYS;
    if (code == EINVAL || code == ENOSYS || code == ENOTSUP)
        code = RenameByLinkOrCheck(f, t);
    if (code == EEXIST && from.compare(to, Qt::CaseInsensitive) == 0 && SameFile(f, t)
        && !ExactEntryExists(to)) {
        // The "existing" target is the source under another letter case: a
        // case-only rename on a file system that ignores case. (Two hard
        // links spelt differently are two entries and stay refused.)
        code = ::renameat(f.Dir(), f.Name(), t.Dir(), t.Name()) == 0 ? 0 : errno;
    }
    if (code == 0) {
        entry.Done();
        return true;
    }
    t_crossedDevices = code == EXDEV;
    if (code == EEXIST || code == ENOTEMPTY)
        return Fail(error, QStringLiteral("cannot rename %1: %2 already exists").arg(from, to));
    return Fail(error, QStringLiteral("cannot rename %1 to %2: %3").arg(from, to, ErrnoText(code)));
}

} // namespace

bool RenameNoReplace(const QString &from, const QString &to, QString *error)
{
    return RenameImpl(from, to, true, ChangePath::Anchored, ChangePath::Anchored, error);
}

bool RenameNoReplaceWithoutFlag(const QString &from, const QString &to, QString *error)
{
    return RenameImpl(from, to, false, ChangePath::Anchored, ChangePath::Anchored, error);
}

bool RenameNoReplaceOutOfTree(const QString &from, const QString &to, QString *error)
{
    return RenameImpl(from, to, true, ChangePath::Anchored, ChangePath::Unanchored, error);
}

bool RenameNoReplaceIntoTree(const QString &from, const QString &to, QString *error)
{
    return RenameImpl(from, to, true, ChangePath::Unanchored, ChangePath::Anchored, error);
}

#endif

} // namespace cq
