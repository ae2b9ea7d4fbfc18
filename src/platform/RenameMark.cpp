#include "platform/RenameMark.h"

#include <QFile>

#ifdef Q_OS_LINUX
#include "platform/TreeAnchor.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/xattr.h>
#include <unistd.h>
#endif

namespace cq {

namespace {

#ifdef Q_OS_LINUX
const char kRenameMark[] = "user.cq.rename";
const char kStagingMark[] = "user.cq.staging";
// What the staging mark holds: its presence is what counts.
const char kStagingValue[] = "1";
// The two names are stored as the file system spells them, joined by the
// one byte no file name can hold.
const char kJoin = '/';

bool IsPlainName(const QByteArray &name)
{
    return !name.isEmpty() && name != "." && name != ".." && !name.contains('/')
        && !name.contains('\0');
}

// The entry at path, opened itself (never through a link, never waiting on
// a FIFO) and beneath the run's anchor when one is installed, when it is of
// the given type (S_IFREG, S_IFDIR); -1 when it is anything else or cannot
// be reached. The caller closes it.
int OpenEntry(const QString &nativePath, mode_t type)
{
    const ChangePath at(nativePath);
    if (!at.Ok())
        return -1;
    const int fd = ::openat(at.Dir(), at.Name(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    struct stat st;
    if (fd >= 0 && (::fstat(fd, &st) != 0 || (st.st_mode & S_IFMT) != type)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

int OpenPlainFile(const QString &nativePath)
{
    return OpenEntry(nativePath, S_IFREG);
}
#endif

} // namespace

bool SetRenameMark(const QString &nativePath, const RenameMark &mark)
{
#ifdef Q_OS_LINUX
    const QByteArray temporary = QFile::encodeName(mark.temporaryName);
    const QByteArray old = QFile::encodeName(mark.oldName);
    if (!IsPlainName(temporary) || !IsPlainName(old))
        return false;
    const int fd = OpenPlainFile(nativePath);
    if (fd < 0)
        return false;
    const QByteArray value = temporary + kJoin + old;
    const bool ok = ::fsetxattr(fd, kRenameMark, value.constData(), size_t(value.size()), 0) == 0;
    ::close(fd);
    return ok;
#else
    Q_UNUSED(nativePath);
    Q_UNUSED(mark);
    return false;
#endif
}

bool ReadRenameMark(const QString &nativePath, RenameMark *mark)
{
#ifdef Q_OS_LINUX
    const int fd = OpenPlainFile(nativePath);
    if (fd < 0)
        return false;
    // Two names of at most a few hundred bytes each; anything longer is not ours.
    char buffer[2048];
    const ssize_t size = ::fgetxattr(fd, kRenameMark, buffer, sizeof buffer);
    ::close(fd);
    if (size <= 0)
        return false;
    const QByteArray value(buffer, qsizetype(size));
    const qsizetype join = value.indexOf(kJoin);
    if (join < 0)
        return false;
    const QByteArray temporary = value.left(join);
    const QByteArray old = value.mid(join + 1);
    if (!IsPlainName(temporary) || !IsPlainName(old))
        return false;
    if (mark) {
        mark->temporaryName = QFile::decodeName(temporary);
        mark->oldName = QFile::decodeName(old);
    }
    return true;
#else
    Q_UNUSED(nativePath);
    Q_UNUSED(mark);
    return false;
#endif
}

void ClearRenameMark(const QString &nativePath)
{
#ifdef Q_OS_LINUX
    const int fd = OpenPlainFile(nativePath);
    if (fd >= 0) {
        (void)::fremovexattr(fd, kRenameMark);
        ::close(fd);
    }
#else
    Q_UNUSED(nativePath);
#endif
}

bool SetStagingMark(const QString &nativePath)
{
#ifdef Q_OS_LINUX
    const int fd = OpenEntry(nativePath, S_IFDIR);
    if (fd < 0)
        return false;
    const bool ok = ::fsetxattr(fd, kStagingMark, kStagingValue, sizeof kStagingValue - 1, 0) == 0;
    ::close(fd);
    return ok;
#else
    Q_UNUSED(nativePath);
    return false;
#endif
}

bool HasStagingMark(const QString &nativePath)
{
#ifdef Q_OS_LINUX
    const int fd = OpenEntry(nativePath, S_IFDIR);
    if (fd < 0)
        return false;
    char buffer[16];
    const ssize_t size = ::fgetxattr(fd, kStagingMark, buffer, sizeof buffer);
    ::close(fd);
    return size == ssize_t(sizeof kStagingValue - 1)
        && QByteArray(buffer, qsizetype(size)) == kStagingValue;
#else
    Q_UNUSED(nativePath);
    return false;
#endif
}

} // namespace cq
