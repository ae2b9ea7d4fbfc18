#include "platform/PlatformErrors.h"
#include "platform/RenameNoReplace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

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
    return QDir(info.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System)
        .contains(info.fileName(), Qt::CaseSensitive);
}

bool SameFile(const QByteArray &a, const QByteArray &b)
{
    struct stat sa, sb;
    return ::lstat(a.constData(), &sa) == 0 && ::lstat(b.constData(), &sb) == 0
           && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// 0 on success, else an errno value; EINVAL / ENOSYS when the file system or
// kernel lacks the no-replace flag.
int RenameAtomicNoReplace(const QByteArray &from, const QByteArray &to)
{
#if defined(__linux__) && defined(SYS_renameat2)
    if (::syscall(SYS_renameat2, AT_FDCWD, from.constData(), AT_FDCWD, to.constData(),
                  RENAME_NOREPLACE) == 0)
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
int RenameByLinkOrCheck(const QByteArray &from, const QByteArray &to)
{
    struct stat st;
    if (::lstat(from.constData(), &st) != 0)
        return errno;
    if (!S_ISDIR(st.st_mode)) {
        if (::link(from.constData(), to.constData()) == 0) {
            if (::unlink(from.constData()) == 0)
                return 0;
            const int code = errno;
            ::unlink(to.constData());
            return code;
        }
        if (errno == EEXIST || errno == EXDEV || errno == ENOENT || errno == EACCES)
            return errno;
    }
    if (::lstat(to.constData(), &st) == 0)
        return EEXIST;
    if (::rename(from.constData(), to.constData()) == 0)
        return 0;
    return errno;
}

} // namespace

namespace {

bool RenameImpl(const QString &from, const QString &to, bool useFlag, QString *error)
{
    t_crossedDevices = false;
    const QByteArray f = QFile::encodeName(from);
    const QByteArray t = QFile::encodeName(to);
    if (f.isEmpty() || t.isEmpty())
        return Fail(error, QStringLiteral("empty path"));
    if (f == t)
        return Fail(error, QStringLiteral("cannot rename %1 onto itself").arg(from));

    int code = useFlag ? RenameAtomicNoReplace(f, t) : ENOSYS;
    if (code == EINVAL || code == ENOSYS || code == ENOTSUP)
        code = RenameByLinkOrCheck(f, t);
    if (code == EEXIST && from.compare(to, Qt::CaseInsensitive) == 0 && SameFile(f, t)
        && !ExactEntryExists(to)) {
        // The "existing" target is the source under another letter case: a
        // case-only rename on a file system that ignores case. (Two hard
        // links spelt differently are two entries and stay refused.)
        code = ::rename(f.constData(), t.constData()) == 0 ? 0 : errno;
    }
    if (code == 0)
        return true;
    t_crossedDevices = code == EXDEV;
    if (code == EEXIST || code == ENOTEMPTY)
        return Fail(error, QStringLiteral("cannot rename %1: %2 already exists").arg(from, to));
    return Fail(error, QStringLiteral("cannot rename %1 to %2: %3").arg(from, to, ErrnoText(code)));
}

} // namespace

bool RenameNoReplace(const QString &from, const QString &to, QString *error)
{
    return RenameImpl(from, to, true, error);
}

bool RenameNoReplaceWithoutFlag(const QString &from, const QString &to, QString *error)
{
    return RenameImpl(from, to, false, error);
}

#endif

} // namespace cq
