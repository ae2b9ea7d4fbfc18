#include "FilePaths.h"

#include "textformat/KeptBytes.h"
#include "textformat/Tsv.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

#if defined(_WIN32)
#include <QCoreApplication>
#else
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace tonvik {

namespace {

#if !defined(_WIN32)
FileKind KindOfMode(mode_t mode)
{
    if (S_ISDIR(mode))
        return FileKind::Folder;
    if (S_ISREG(mode))
        return FileKind::File;
    return FileKind::Other;
}

// What name names inside the folder dirFd (or relative to the working
// folder), links followed; a link that leads nowhere is Other.
FileKind KindAt(int dirFd, const char *name, bool *link = nullptr)
{
    struct stat st
    { };
    if (::fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
        return FileKind::Missing;
    const bool isLink = S_ISLNK(st.st_mode);
    if (link)
        *link = isLink;
    if (!isLink)
        return KindOfMode(st.st_mode);
    if (::fstatat(dirFd, name, &st, 0) != 0)
        return FileKind::Other;
    return KindOfMode(st.st_mode);
}
#endif

} // namespace

QString PathFromNative(const QByteArray &bytes)
{
#if defined(_WIN32)
    return QString::fromUtf8(bytes);
#else
    return tsv::TextKeepingBytes(bytes);
#endif
}

QByteArray NativePath(const QString &path)
{
    return tsv::BytesKeptIn(path);
}

QStringList PathArguments(int argc, char **argv)
{
#if defined(_WIN32)
    // The application object has them in UTF-16 from the system; before it
    // is made, they are text of the system's code page.
    if (QCoreApplication::instance())
        return QCoreApplication::arguments().mid(1);
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    return args;
#else
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << PathFromNative(QByteArray(argv[i]));
    return args;
#endif
}

QString ShownPath(const QString &path)
{
    return tsv::EscapedLoneSurrogates(path);
}

FileKind KindOf(const QString &path)
{
#if defined(_WIN32)
    const QFileInfo info(path);
    if (info.isDir())
        return FileKind::Folder;
    if (info.isFile())
        return FileKind::File;
    return info.exists() || info.isSymLink() ? FileKind::Other : FileKind::Missing;
#else
    return KindAt(AT_FDCWD, NativePath(path).constData());
#endif
}

std::vector<FolderEntry> ListFolder(const QString &folder, bool *readable)
{
    std::vector<FolderEntry> entries;
    if (readable)
        *readable = true;
    const QString prefix = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
#if defined(_WIN32)
    const QDir dir(folder);
    if (readable && !(dir.exists() && dir.isReadable()))
        *readable = false;
    const QFileInfoList infos = dir.entryInfoList(
        QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Unsorted);
    for (const QFileInfo &info : infos) {
        FolderEntry entry;
        entry.name = info.fileName();
        entry.path = prefix + entry.name;
        entry.link = info.isSymLink();
        entry.kind = info.isDir() ? FileKind::Folder
            : info.isFile()       ? FileKind::File
                                  : FileKind::Other;
        entries.push_back(std::move(entry));
    }
#else
    const std::unique_ptr<DIR, int (*)(DIR *)> dir(::opendir(NativePath(folder).constData()),
                                                   ::closedir);
    if (!dir) {
        if (readable)
            *readable = false;
        return entries;
    }
    for (;;) {
        // readdir tells its end from a failure only by errno.
        errno = 0;
        const dirent *found = ::readdir(dir.get());
        if (!found) {
            if (errno != 0 && readable)
                *readable = false;
            break;
        }
        const char *name = found->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
            continue;
        FolderEntry entry;
        entry.name = PathFromNative(QByteArray(name));
        entry.path = prefix + entry.name;
        // The listing tells the kind of most entries; links and file systems
        // that do not tell are asked.
        if (found->d_type == DT_DIR)
            entry.kind = FileKind::Folder;
        else if (found->d_type == DT_REG)
            entry.kind = FileKind::File;
        else if (found->d_type == DT_LNK || found->d_type == DT_UNKNOWN)
            entry.kind = KindAt(::dirfd(dir.get()), name, &entry.link);
        else
            entry.kind = FileKind::Other;
        // Gone between the listing and the question: named all the same, so
        // that it fails where it would have been checked.
        if (entry.kind == FileKind::Missing)
            entry.kind = FileKind::Other;
        entries.push_back(std::move(entry));
    }
#endif
    return entries;
}

QString AbsolutePath(const QString &path)
{
#if defined(_WIN32)
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
#else
    if (path.startsWith(QLatin1Char('/')))
        return QDir::cleanPath(path);
    const std::unique_ptr<char, void (*)(void *)> cwd(::getcwd(nullptr, 0), std::free);
    if (!cwd)
        return QDir::cleanPath(path);
    return QDir::cleanPath(PathFromNative(QByteArray(cwd.get())) + QLatin1Char('/') + path);
#endif
}

} // namespace tonvik
