#include "platform/FolderListing.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifndef Q_OS_WIN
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

bool ListFolder(const QString &folder, QList<FolderEntry> *entries)
{
    entries->clear();
    const QDir dir(folder);
    if (folder.isEmpty() || !dir.exists())
        return false;
    const QFileInfoList infos = dir.entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
    // The listing of a folder that may not be read is empty, not an error.
    if (infos.isEmpty()) {
        const QFileInfo self(folder);
        if (!self.isReadable() || !self.isExecutable())
            return false;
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
