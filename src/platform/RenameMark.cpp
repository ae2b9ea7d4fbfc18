#include "platform/RenameMark.h"

#include <QFile>

#ifdef Q_OS_LINUX
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/xattr.h>
#endif

namespace cq {

namespace {

#ifdef Q_OS_LINUX
const char kRenameMark[] = "user.cq.rename";
// The two names are stored as the file system spells them, joined by the
// one byte no file name can hold.
const char kJoin = '/';

bool IsPlainName(const QByteArray &name)
{
    return !name.isEmpty() && name != "." && name != ".." && !name.contains('/')
           && !name.contains('\0');
}

bool IsRegularFile(const QByteArray &path)
{
    struct stat st;
    return ::lstat(path.constData(), &st) == 0 && S_ISREG(st.st_mode);
}
#endif

} // namespace

bool SetRenameMark(const QString &nativePath, const RenameMark &mark)
{
#ifdef Q_OS_LINUX
    const QByteArray path = QFile::encodeName(nativePath);
    const QByteArray temporary = QFile::encodeName(mark.temporaryName);
    const QByteArray old = QFile::encodeName(mark.oldName);
    if (!IsPlainName(temporary) || !IsPlainName(old) || !IsRegularFile(path))
        return false;
    const QByteArray value = temporary + kJoin + old;
    return ::lsetxattr(path.constData(), kRenameMark, value.constData(), size_t(value.size()), 0)
           == 0;
#else
    Q_UNUSED(nativePath);
    Q_UNUSED(mark);
    return false;
#endif
}

bool ReadRenameMark(const QString &nativePath, RenameMark *mark)
{
#ifdef Q_OS_LINUX
    const QByteArray path = QFile::encodeName(nativePath);
    if (!IsRegularFile(path))
        return false;
    // Two names of at most a few hundred bytes each; anything longer is not ours.
    char buffer[2048];
    const ssize_t size = ::lgetxattr(path.constData(), kRenameMark, buffer, sizeof buffer);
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
    (void)::lremovexattr(QFile::encodeName(nativePath).constData(), kRenameMark);
#else
    Q_UNUSED(nativePath);
#endif
}

} // namespace cq
