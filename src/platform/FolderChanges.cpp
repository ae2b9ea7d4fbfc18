#include "platform/FolderChanges.h"

#include "platform/PlatformErrors.h"
#include "platform/TreeAnchor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifndef Q_OS_WIN
#include <cerrno>
#include <cstring>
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
    return ::fstatat(dir, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
}

} // namespace

bool MakeFolder(const QString &nativePath, QString *error)
{
    const ChangePath at(nativePath);
    if (!at.Ok() || ::mkdirat(at.Dir(), at.Name(), 0777) != 0)
        return Fail(error,
                    QStringLiteral("cannot create the folder %1: %2")
                        .arg(nativePath, ErrorText(at.Ok() ? errno : at.Error())));
    return true;
}

bool MakeFolderPath(const QString &nativePath, QString *error)
{
    const TreeAnchor *anchor = ActiveAnchor();
    if (!anchor) {
        if (QFileInfo(nativePath).isDir() && !QFileInfo(nativePath).isSymLink())
            return true;
        if (!QDir().mkpath(nativePath) || !QFileInfo(nativePath).isDir()
            || QFileInfo(nativePath).isSymLink())
            return Fail(error, QStringLiteral("cannot create the folder %1").arg(nativePath));
        return true;
    }
    QStringList levels;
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

bool RemoveFolderIfEmpty(const QString &nativePath)
{
    const ChangePath at(nativePath);
    return at.Ok() && IsRealFolderAt(at.Dir(), at.Name())
        && ::unlinkat(at.Dir(), at.Name(), AT_REMOVEDIR) == 0;
}

bool RemoveFile(const QString &nativePath, QString *error)
{
    const ChangePath at(nativePath);
    if (!at.Ok() || ::unlinkat(at.Dir(), at.Name(), 0) != 0)
        return Fail(error,
                    QStringLiteral("cannot delete %1: %2")
                        .arg(nativePath, ErrorText(at.Ok() ? errno : at.Error())));
    return true;
}

#endif

} // namespace cq
