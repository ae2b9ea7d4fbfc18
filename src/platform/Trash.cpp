/*
 * Deletes items for good or moves them to a trash. DeleteForGood writes one journal record and
 * then, with the journal quiet, removes a tree depth first. On Windows, MoveToTrash hands the item
 * to the system recycle bin. Elsewhere it uses a trash with files/ and info/ sub-folders: the home
 * trash when the item lies on its device, otherwise a trash at the item's mount point. It claims a
 * free name by creating the info record exclusively, journals the move, then renames without
 * replacing, retrying when the name was taken meanwhile.
 */
#include "platform/PlatformErrors.h"
#include "platform/Trash.h"

#include "platform/ChangeJournal.h"
#include "platform/FileAttributes.h"
#include "platform/FolderChanges.h"
#include "platform/FolderListing.h"
#include "platform/RenameNoReplace.h"
#include "platform/Volume.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_WIN
#include <windows.h>
#include <shellapi.h>
#else
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace cq {

// Every byte outside letters, digits, "-._~" and "/" becomes '%' plus two uppercase hex digits,
// e.g. a space becomes "%20". The reserve covers the worst case of three bytes per input byte.
QByteArray EncodeTrashPath(const QByteArray &path)
{
    static const char hex[] = "0123456789ABCDEF";
    QByteArray out;
    out.reserve(path.size() * 3);
    for (char ch : path) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-'
            || c == '.' || c == '_' || c == '~' || c == '/') {
            out.append(char(c));
        } else {
            out.append('%');
            out.append(hex[c >> 4]);
            out.append(hex[c & 15]);
        }
    }
    return out;
}

// The record sits in info/ beside files/: ".../Trash/files/a.txt" gives
// ".../Trash/info/a.txt.trashinfo".
QString TrashInfoPathOf(const QString &entryInFiles)
{
    const QFileInfo entry(entryInFiles);
    return QFileInfo(entry.path()).path() + QStringLiteral("/info/") + entry.fileName()
        + QStringLiteral(".trashinfo");
}

QString HomeTrashFolder()
{
    QString data = qEnvironmentVariable("XDG_DATA_HOME");
    // An empty or relative XDG_DATA_HOME is ignored in favour of the default.
    if (data.isEmpty() || !QDir::isAbsolutePath(data))
        data = QDir::homePath() + QStringLiteral("/.local/share");
    return QDir::cleanPath(data + QStringLiteral("/Trash"));
}

namespace {

bool DeleteTree(const QString &nativePath, QString *error)
{
    if (IsRealFolder(nativePath)) {
        // A folder without the owner's write bit would keep its entries; it
        // is going anyway, so it is made writable first.
        SetReadOnly(nativePath, false);
        QList<FolderEntry> entries;
        if (!ListFolder(nativePath, &entries))
            return Fail(error, QStringLiteral("cannot read the folder %1").arg(nativePath));
        bool ok = true;
        // Each entry is tried even after an earlier one failed, because the recursive call comes
        // before "&& ok". *error keeps the last failure. An entry that vanished after listing
        // counts as a failure.
        for (const FolderEntry &e : entries)
            ok = (PathExists(e.path) ? DeleteTree(e.path, error)
                                     : Fail(error, QStringLiteral("%1 does not exist").arg(e.path)))
                && ok;
        if (!ok)
            return false;
        // The folder is removed only once every entry is gone.
        if (!RemoveFolderIfEmpty(nativePath))
            return Fail(error, QStringLiteral("cannot remove the folder %1").arg(nativePath));
        return true;
    }
#ifdef Q_OS_WIN
    // The file's read-only attribute is cleared first on Windows, so removal is not refused.
    QFile::setPermissions(nativePath, QFile::permissions(nativePath) | QFile::WriteOwner);
#endif
    // A link is removed itself, never what it leads to.
    return RemoveFile(nativePath, error);
}

} // namespace

bool DeleteForGood(const QString &nativePath, QString *error)
{
    if (!PathExists(nativePath))
        return Fail(error, QStringLiteral("%1 does not exist").arg(nativePath));
    // One record for the whole item; the entries of a folder go with it.
    JournalEntry entry = JournalEntry::DeletedForGood(nativePath);
    if (!entry.Ok())
        return Fail(error, JournalFailureText(nativePath));
    // The quiet scope begins after the record, so removals inside the tree add no records of their
    // own. Done is reached only when the whole tree is gone.
    const JournalQuiet quiet;
    if (!DeleteTree(nativePath, error))
        return false;
    entry.Done();
    return true;
}

#ifdef Q_OS_WIN

bool MoveToTrash(const QString &nativePath, QString *error)
{
    if (!PathExists(nativePath))
        return Fail(error, QStringLiteral("%1 does not exist").arg(nativePath));
    // Qt's QFile::moveToTrash does the work here.
    if (!QFile::moveToTrash(nativePath))
        return Fail(error, QStringLiteral("cannot move %1 to the recycle bin").arg(nativePath));
    return true;
}

#else

namespace {

bool MakeFolder0700(const QString &path)
{
    struct stat st;
    const QByteArray p = QFile::encodeName(path);
    // An existing entry is accepted only when it is a real folder, and its mode is left as it is.
    // lstat makes a link to a folder fail.
    if (::lstat(p.constData(), &st) == 0)
        return S_ISDIR(st.st_mode);
    // An EEXIST from mkdir is taken as success.
    return ::mkdir(p.constData(), 0700) == 0 || errno == EEXIST;
}

// A trash folder with its files/ and info/ sub-folders, created when missing.
bool PrepareTrash(const QString &trash)
{
    // Parents are made with default permissions; only the trash and its two sub-folders get 0700.
    if (!QDir().mkpath(QFileInfo(trash).path()))
        return false;
    return MakeFolder0700(trash) && MakeFolder0700(trash + QStringLiteral("/files"))
        && MakeFolder0700(trash + QStringLiteral("/info"));
}

quint64 DeviceOf(const QString &path, bool followLink)
{
    struct stat st;
    const QByteArray p = QFile::encodeName(path);
    const int rc = followLink ? ::stat(p.constData(), &st) : ::lstat(p.constData(), &st);
    // quint64(-1) stands for a path that cannot be examined.
    return rc == 0 ? quint64(st.st_dev) : quint64(-1);
}

// The home trash's device: of the trash itself, or the nearest folder above it.
quint64 HomeTrashDevice()
{
    QString p = HomeTrashFolder();
    // The walk climbs until some folder exists, so a trash not yet created still yields a device,
    // e.g. that of the data folder. It stops at the root, where the parent equals the path.
    while (!p.isEmpty()) {
        const quint64 dev = DeviceOf(p, true);
        if (dev != quint64(-1))
            return dev;
        const QString parent = QFileInfo(p).path();
        if (parent == p)
            break;
        p = parent;
    }
    return quint64(-1);
}

// The trash of another volume: $topdir/.Trash/$uid when $topdir/.Trash is a
// real sticky folder, else $topdir/.Trash-$uid.
QString VolumeTrash(const QString &topdir)
{
    const QString uid = QString::number(::getuid());
    // A root mount gives "/.Trash" rather than "//.Trash".
    const QString base = topdir == QLatin1String("/") ? QString() : topdir;
    const QString shared = base + QStringLiteral("/.Trash");
    struct stat st;
    // The shared folder is used only when it is a real folder with the sticky bit; lstat refuses a
    // link. If the user's sub-folder cannot be prepared, .Trash-uid is tried instead.
    if (::lstat(QFile::encodeName(shared).constData(), &st) == 0 && S_ISDIR(st.st_mode)
        && (st.st_mode & S_ISVTX)) {
        const QString mine = shared + QLatin1Char('/') + uid;
        if (PrepareTrash(mine))
            return mine;
    }
    const QString own = base + QStringLiteral("/.Trash-") + uid;
    return PrepareTrash(own) ? own : QString();
}

// Creates info/<name>.trashinfo exclusively, trying "name", "name.2", "name.3"
// ... (the number before the extension) until one is free in both info/ and
// files/. Returns the chosen name, empty on failure.
QString ClaimTrashName(const QString &trash, const QString &fileName, const QByteArray &record,
                       QString *error)
{
    const QFileInfo fi(fileName);
    const QString suffix = fi.completeSuffix();
    // For "song.tar.gz" the stem is "song" and ext is ".tar.gz", so try 2 is "song.2.tar.gz".
    // ".bashrc" (empty base name) and "README" (no suffix) give ".bashrc.2" and "README.2".
    const QString stem = (suffix.isEmpty() || fi.baseName().isEmpty()) ? fileName : fi.baseName();
    const QString ext = stem == fileName ? QString() : QLatin1Char('.') + suffix;
    for (int n = 1; n < 100000; ++n) {
        const QString name = n == 1 ? fileName : stem + QLatin1Char('.') + QString::number(n) + ext;
        const QString entry = trash + QStringLiteral("/files/") + name;
        // A name already used in files/ is skipped even when its record is free.
        if (PathExists(entry))
            continue;
        const QByteArray info = QFile::encodeName(TrashInfoPathOf(entry));
        // O_EXCL makes the claim atomic: a record made by another process meanwhile gives EEXIST,
        // and the next number is tried.
        const int fd = ::open(info.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            Fail(error,
                 QStringLiteral("cannot write the trash record: %1").arg(LastSystemErrorText()));
            return QString();
        }
        qsizetype done = 0;
        bool ok = true;
        // The loop retries short writes; a write of 0 or -1 stops it.
        while (ok && done < record.size()) {
            const ssize_t w = ::write(fd, record.constData() + done, size_t(record.size() - done));
            ok = w > 0;
            done += ok ? w : 0;
        }
        // fsync and close are called even after a failed write, since each call comes before "&&
        // ok". On failure the partial record is unlinked.
        ok = ::fsync(fd) == 0 && ok;
        ok = ::close(fd) == 0 && ok;
        if (!ok) {
            Fail(error,
                 QStringLiteral("cannot write the trash record: %1").arg(LastSystemErrorText()));
            ::unlink(info.constData());
            return QString();
        }
        return name;
    }
    Fail(error, QStringLiteral("no free name in the trash for %1").arg(fileName));
    return QString();
}

} // namespace

bool MoveToTrash(const QString &nativePath, QString *error)
{
    if (!PathExists(nativePath))
        return Fail(error, QStringLiteral("%1 does not exist").arg(nativePath));
    // The item itself is trashed, so only its folder is resolved: a link is
    // moved as a link.
    const QFileInfo given(QDir::cleanPath(QFileInfo(nativePath).absoluteFilePath()));
    const QString folder = QFileInfo(given.path()).canonicalFilePath();
    if (folder.isEmpty())
        return Fail(error, QStringLiteral("cannot resolve the folder of %1").arg(nativePath));
    const QString fileName = given.fileName();
    const QString item = (folder == QLatin1String("/") ? QString() : folder) + QLatin1Char('/')
        + fileName;

    QString trash;
    QByteArray recordPath;
    // lstat gives a link's own device, and a failed lstat never selects the home trash.
    const quint64 itemDevice = DeviceOf(item, false);
    if (itemDevice != quint64(-1) && itemDevice == HomeTrashDevice()) {
        trash = HomeTrashFolder();
        if (!PrepareTrash(trash))
            return Fail(error, QStringLiteral("cannot create the trash folder %1").arg(trash));
        // Records in the home trash hold the absolute path.
        recordPath = QFile::encodeName(item);
    } else {
        MountEntry mount;
        if (!MountOf(folder, &mount))
            return Fail(error, QStringLiteral("cannot tell the volume of %1").arg(nativePath));
        trash = VolumeTrash(mount.mountPoint);
        if (trash.isEmpty())
            return Fail(error,
                        QStringLiteral("the volume of %1 has no usable trash").arg(nativePath));
        // Paths in a volume's trash are relative to the volume's top folder.
        const QString top = mount.mountPoint == QLatin1String("/") ? QString() : mount.mountPoint;
        // For mount "/media/disk" and item "/media/disk/a/b.txt", the record holds "a/b.txt". On
        // the root mount top is empty, so only the leading '/' is dropped.
        recordPath = QFile::encodeName(item.mid(top.size() + 1));
    }
    // Trashing the trash or anything inside it is refused.
    if (item == trash || item.startsWith(trash + QLatin1Char('/')))
        return Fail(error, QStringLiteral("%1 is already in the trash").arg(nativePath));

    const QByteArray record = "[Trash Info]\nPath=" + EncodeTrashPath(recordPath)
        + "\nDeletionDate="
        + QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")).toLatin1()
        + "\n";
    QString why;
    for (int attempt = 0; attempt < 5; ++attempt) {
        const QString name = ClaimTrashName(trash, fileName, record, error);
        if (name.isEmpty())
            return false;
        const QString entryPath = trash + QStringLiteral("/files/") + name;
        const QString infoPath = TrashInfoPathOf(entryPath);
        // Recorded with the entry it is about to take, before it moves.
        JournalEntry entry = JournalEntry::Trashed(QDir::toNativeSeparators(given.filePath()),
                                                   entryPath, infoPath);
        // The claimed record is removed so that no info file is left without an entry.
        if (!entry.Ok()) {
            QFile::remove(infoPath);
            return Fail(error, JournalFailureText(nativePath));
        }
        // The trash lies outside the start folder; the item itself is still
        // resolved beneath it.
        if (RenameNoReplaceOutOfTree(item, entryPath, &why)) {
            entry.Done();
            return true;
        }
        // A rename failure removes the record. The loop retries only when the entry path now
        // exists, meaning the name was taken. The next claim then skips it, because its numbering
        // restarts at 1.
        QFile::remove(infoPath);
        // Another program took the name between the two steps: try the next.
        if (!PathExists(entryPath))
            break;
    }
    // why holds the last rename failure.
    return Fail(error, QStringLiteral("cannot move %1 to the trash: %2").arg(nativePath, why));
}

#endif

} // namespace cq
