#include "platform/FileAttributes.h"

#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <sys/stat.h>
#endif

namespace cq {

#ifdef Q_OS_WIN

bool ReadFileAttributes(const QString &nativePath, FileAttributes *attributes)
{
    const DWORD a = ::GetFileAttributesW(reinterpret_cast<const wchar_t *>(nativePath.utf16()));
    if (a == INVALID_FILE_ATTRIBUTES)
        return false;
    FileAttributes r;
    r.readOnly = a & FILE_ATTRIBUTE_READONLY;
    r.hidden = a & FILE_ATTRIBUTE_HIDDEN;
    r.system = a & FILE_ATTRIBUTE_SYSTEM;
    r.archive = a & FILE_ATTRIBUTE_ARCHIVE;
    r.folder = a & FILE_ATTRIBUTE_DIRECTORY;
    if (attributes)
        *attributes = r;
    return true;
}

bool ResetToArchiveOnly(const QString &nativePath)
{
    return ::SetFileAttributesW(reinterpret_cast<const wchar_t *>(nativePath.utf16()),
                                FILE_ATTRIBUTE_ARCHIVE);
}

bool SetReadOnly(const QString &nativePath, bool readOnly)
{
    const auto *p = reinterpret_cast<const wchar_t *>(nativePath.utf16());
    const DWORD a = ::GetFileAttributesW(p);
    if (a == INVALID_FILE_ATTRIBUTES)
        return false;
    return ::SetFileAttributesW(p, readOnly ? (a | FILE_ATTRIBUTE_READONLY)
                                            : (a & ~DWORD(FILE_ATTRIBUTE_READONLY)));
}

#else

bool ReadFileAttributes(const QString &nativePath, FileAttributes *attributes)
{
    struct stat st;
    if (nativePath.isEmpty() || ::lstat(QFile::encodeName(nativePath).constData(), &st) != 0)
        return false;
    FileAttributes r;
    r.folder = S_ISDIR(st.st_mode);
    r.readOnly = !(st.st_mode & S_IWUSR);
    r.hidden = QFileInfo(nativePath).fileName().startsWith(QLatin1Char('.'));
    r.system = false;
    r.archive = !r.folder;
    if (attributes)
        *attributes = r;
    return true;
}

bool SetReadOnly(const QString &nativePath, bool readOnly)
{
    const QByteArray path = QFile::encodeName(nativePath);
    struct stat st;
    if (path.isEmpty() || ::lstat(path.constData(), &st) != 0)
        return false;
    if (S_ISLNK(st.st_mode))
        return true; // a link has no permissions of its own
    mode_t mode = st.st_mode & 07777;
    mode = readOnly ? (mode & ~mode_t(S_IWUSR | S_IWGRP | S_IWOTH)) : (mode | S_IWUSR);
    if (mode == (st.st_mode & 07777))
        return true;
    return ::chmod(path.constData(), mode) == 0;
}

bool ResetToArchiveOnly(const QString &nativePath)
{
    return SetReadOnly(nativePath, false);
}

#endif

} // namespace cq
