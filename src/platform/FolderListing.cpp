#include "platform/FolderListing.h"

#include "platform/UnreadableNames.h"
#include "platform/UnreadablePaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

#ifndef Q_OS_WIN
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>
#endif

namespace cq {

namespace {

bool IsLinkInfo(const QFileInfo &info)
{
#ifdef Q_OS_WIN
    return info.isSymLink() || info.isJunction();
#else
    return info.isSymLink();
#endif
}

} // namespace

#ifdef Q_OS_WIN

bool ListFolder(const QString &folder, QList<FolderEntry> *entries, int *unreadable)
{
    entries->clear();
    if (unreadable)
        *unreadable = 0;
    const QDir dir(folder);
    if (folder.isEmpty() || !dir.exists())
        return false;
    const QFileInfoList infos = dir.entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
    // The listing of a folder that may not be read is empty, not an error.
    if (infos.isEmpty()) {
        const QFileInfo self(folder);
        if (!self.isReadable() || !self.isExecutable()) {
            NoteUnreadableFolder(QDir::toNativeSeparators(folder), QStringLiteral("access denied"));
            return false;
        }
    }
    entries->reserve(infos.size());
    for (const QFileInfo &info : infos) {
        FolderEntry e;
        e.name = info.fileName();
        e.path = QDir::toNativeSeparators(info.filePath());
        e.isLink = IsLinkInfo(info);
        e.isFolder = !e.isLink && info.isDir();
        entries->append(e);
    }
    return true;
}

#else

namespace {

// A folder that is there but may not be read or searched. One that is gone
// (or was never a folder) has nothing to list, and nothing was passed over.
void NoteIfUnreadable(const QString &folder, int error)
{
    if (error != ENOENT && error != ENOTDIR)
        NoteUnreadableFolder(folder, QString::fromLocal8Bit(std::strerror(error)));
}

} // namespace

// The raw names straight from the folder: a name that is not UTF-8 has to be
// seen as bytes, before any decoding turns it into something else.
bool ListFolder(const QString &folder, QList<FolderEntry> *entries, int *unreadable)
{
    entries->clear();
    if (unreadable)
        *unreadable = 0;
    if (folder.isEmpty())
        return false;
    const QByteArray rawFolder = QFile::encodeName(folder);
    DIR *dir = ::opendir(rawFolder.constData());
    if (!dir) {
        NoteIfUnreadable(folder, errno);
        return false;
    }
    const QDir qdir(folder);
    const QByteArray prefix = rawFolder.endsWith('/') ? rawFolder : rawFolder + '/';
    for (;;) {
        errno = 0;
        const dirent *d = ::readdir(dir);
        if (!d) {
            // The end of the folder, or a read error that cuts it short: a
            // listing with names missing is no listing of the folder.
            const int error = errno;
            if (error == 0)
                break;
            NoteIfUnreadable(folder, error);
            ::closedir(dir);
            entries->clear();
            return false;
        }
        const QByteArray name(d->d_name);
        if (name == "." || name == "..")
            continue;
        const QByteArray rawPath = prefix + name;
        if (IsUnreadableName(name)) {
            NoteUnreadableName(rawPath);
            if (unreadable)
                ++*unreadable;
            continue;
        }
        FolderEntry e;
        e.name = QFile::decodeName(name);
        e.path = QDir::toNativeSeparators(qdir.filePath(e.name));
        struct stat st;
        if (::lstat(rawPath.constData(), &st) == 0) {
            e.isLink = S_ISLNK(st.st_mode);
            e.isFolder = S_ISDIR(st.st_mode);
        } else if (errno == EACCES) {
            // Names without the right to look at them (a folder that may be
            // read but not searched): nothing in it can be used.
            NoteIfUnreadable(folder, EACCES);
            ::closedir(dir);
            entries->clear();
            return false;
        }
        entries->append(e);
    }
    ::closedir(dir);
    // In the order a folder listing has always come in here: by name without
    // regard to letter case, names equal that way by their code units.
    std::stable_sort(entries->begin(), entries->end(),
                     [](const FolderEntry &a, const FolderEntry &b) {
                         const int c = a.name.compare(b.name, Qt::CaseInsensitive);
                         return c != 0 ? c < 0 : a.name < b.name;
                     });
    return true;
}

#endif

bool PathExists(const QString &nativePath)
{
    if (nativePath.isEmpty())
        return false;
#ifdef Q_OS_WIN
    const QFileInfo info(nativePath);
    return info.exists() || IsLinkInfo(info);
#else
    struct stat st;
    return ::lstat(QFile::encodeName(nativePath).constData(), &st) == 0;
#endif
}

bool IsSymbolicLink(const QString &nativePath)
{
    return !nativePath.isEmpty() && IsLinkInfo(QFileInfo(nativePath));
}

bool IsRealFolder(const QString &nativePath)
{
    if (nativePath.isEmpty())
        return false;
    const QFileInfo info(nativePath);
    return !IsLinkInfo(info) && info.isDir();
}

} // namespace cq
