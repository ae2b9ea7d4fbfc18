#include "platform/UnreadablePaths.h"

#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QMutex>
#include <QMutexLocker>

#include <algorithm>

#ifndef Q_OS_WIN
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#endif

namespace cq {

namespace {

// Folders spelled out in the window's message; the rest are only counted.
constexpr int kFoldersShown = 10;

QMutex &NotesLock()
{
    static QMutex lock;
    return lock;
}

// path -> the reason of its first note
QMap<QString, QString> &Notes()
{
    static QMap<QString, QString> notes;
    return notes;
}

QString PathLine(const UnreadablePath &entry)
{
    return QStringLiteral("\r\n\"%1\": %2").arg(entry.path, entry.reason);
}

// Whether the path is there at all. A path the system will not even look at
// (a folder on the way that may not be searched) is there as far as we can
// tell, and *reason says why it cannot be read.
bool IsThere(const QString &nativePath, QString *reason)
{
#ifdef Q_OS_WIN
    (void)reason;
    return QFileInfo::exists(nativePath);
#else
    struct stat st;
    if (::stat(QFile::encodeName(nativePath).constData(), &st) == 0)
        return true;
    const int error = errno;
    if (error == ENOENT || error == ENOTDIR)
        return false;
    *reason = QString::fromLocal8Bit(std::strerror(error));
    return true;
#endif
}

} // namespace

std::optional<QByteArray> ReadFileIfPresent(const QString &nativePath, QString *reason)
{
    QString why;
    if (!IsThere(nativePath, &why)) {
        reason->clear();
        return std::nullopt;
    }
    // Only a regular file is opened: a pipe in its place would block the read.
    const QFileInfo info(nativePath);
    if (why.isEmpty() && !info.isFile())
        why = info.isDir() ? QStringLiteral("it is a folder")
                           : QStringLiteral("not a regular file");
    if (!why.isEmpty()) {
        *reason = why;
        return std::nullopt;
    }
    QFile file(nativePath);
    if (!file.open(QIODevice::ReadOnly)) {
        *reason = file.errorString();
        return std::nullopt;
    }
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        *reason = file.errorString();
        return std::nullopt;
    }
    reason->clear();
    return bytes;
}

void NoteUnreadableFolder(const QString &nativePath, const QString &reason)
{
    const QMutexLocker locker(&NotesLock());
    if (!Notes().contains(nativePath))
        Notes().insert(nativePath, reason);
}

QList<UnreadablePath> TakeUnreadableFolders()
{
    QMap<QString, QString> notes;
    {
        const QMutexLocker locker(&NotesLock());
        notes.swap(Notes());
    }
    QList<UnreadablePath> folders;
    for (auto it = notes.cbegin(); it != notes.cend(); ++it)
        folders.append(UnreadablePath {it.key(), it.value()});
    return folders;
}

QString UnreadableFolderLine(const UnreadablePath &folder)
{
    return QStringLiteral("cannot read folder %1: %2").arg(folder.path, folder.reason);
}

QString UnreadableFoldersText(const QList<UnreadablePath> &folders)
{
    if (folders.isEmpty())
        return QString();
    QString text
        = QStringLiteral("Папки, которые не удалось прочитать, пропущены: %1").arg(folders.size());
    const qsizetype shown = std::min<qsizetype>(folders.size(), kFoldersShown);
    for (qsizetype i = 0; i < shown; ++i)
        text += PathLine(folders[i]);
    if (folders.size() > shown)
        text += QStringLiteral("\r\n... и ещё %1").arg(folders.size() - shown);
    return text;
}

QString UnreadableFilesText(const QString &lead, const QList<UnreadablePath> &files)
{
    QString text = lead;
    for (const UnreadablePath &file : files)
        text += PathLine(file);
    return text;
}

} // namespace cq
