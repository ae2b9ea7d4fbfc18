// The file-system operations of StringUtils.h, over the platform layer.
// Paths are native. No walk here ever enters a symbolic link to a folder.

#include "naming/StringUtils.h"

#include "platform/FileCopy.h"
#include "platform/FolderChanges.h"
#include "platform/FolderListing.h"
#include "platform/Trash.h"
#include "platform/Volume.h"

#include <QDir>
#include <QFileInfo>

namespace cq {

namespace {

// The folder of a native path with its trailing separator, and the name.
void SplitFolderName(const QString &file, QString *folder, QString *name)
{
    qsizetype cut = file.lastIndexOf(QLatin1Char('/'));
#ifdef Q_OS_WIN
    cut = qMax(cut, file.lastIndexOf(QLatin1Char('\\')));
#endif
    *folder = file.left(cut + 1);
    *name = file.mid(cut + 1);
}

} // namespace

QString CopyName(const QString &file)
{
    if (!PathExists(file))
        return file;
    QString folder, name;
    SplitFolderName(file, &folder, &name);
    QString candidate = folder + QStringLiteral("Копия ") + name;
    for (int n = 2; PathExists(candidate); ++n)
        candidate = folder + QStringLiteral("Копия (%1) ").arg(n) + name;
    return candidate;
}

QString NumberedName(const QString &file)
{
    if (!PathExists(file))
        return file;
    QString folder, name;
    SplitFolderName(file, &folder, &name);
    const QString ext = ExtractExt(name);
    const QString base = ext.isEmpty() ? name : name.left(PosCI(ext, name) - 1);
    QString candidate;
    int n = 2;
    do {
        candidate = folder + base + QStringLiteral(" (%1)").arg(n++) + ext;
    } while (PathExists(candidate));
    return candidate;
}

bool IsCdFileSystem(const QString &path)
{
    return IsCdVolume(path);
}

bool CopyOrMoveFile(const QString &src, const QString &dst, bool move)
{
    if (!PathExists(src) || dst.isEmpty())
        return false;
    const QString folder = QFileInfo(dst).absolutePath();
    if (!QFileInfo(folder).isDir() && !MakeFolderPath(folder))
        return false;
    if (move)
        return MoveFileNoReplace(src, dst);
    return CopyFileTo(src, dst, true);
}

bool DeleteToRecycleBin(const QString &path, bool toBin)
{
    if (!PathExists(path))
        return false;
    return toBin ? MoveToTrash(path) : DeleteForGood(path);
}

namespace {

void RemoveEmptyFoldersBelow(const QString &folder)
{
    QList<FolderEntry> entries;
    if (ListFolder(folder, &entries)) {
        for (const FolderEntry &e : entries)
            if (e.isFolder) // links to folders are entries like files: left alone
                RemoveEmptyFoldersBelow(e.path);
    }
    RemoveFolderIfEmpty(folder); // fails, as intended, unless the folder is empty now
}

} // namespace

void RemoveEmptyFolders(const QString &folder)
{
    // The given folder itself may be reached through a link (it is the user's
    // choice); nothing below it is.
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return;
    if (IsSymbolicLink(folder)) {
        QList<FolderEntry> entries;
        if (ListFolder(folder, &entries))
            for (const FolderEntry &e : entries)
                if (e.isFolder)
                    RemoveEmptyFoldersBelow(e.path);
        return;
    }
    RemoveEmptyFoldersBelow(folder);
}

} // namespace cq
