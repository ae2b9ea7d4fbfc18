#include "platform/AtomicFile.h"

#include "platform/PlatformErrors.h"
#include "platform/FolderChanges.h"
#include "platform/ChangeJournal.h"
#include "platform/HardLinks.h"
#include "platform/RenameNoReplace.h"
#include "platform/TreeAnchor.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <optional>

#ifdef Q_OS_WIN
#include <io.h>
#include <windows.h>
#else
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif
#ifdef Q_OS_LINUX
#include <sys/xattr.h>
#endif

namespace cq {

namespace {

#ifndef Q_OS_WIN
// Makes a finished rename durable: the folder entry is synced as well.
void SyncFolderOf(const ChangePath &path)
{
    const int fd = path.OpenFolder();
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// A file without a name in the folder of path, for writing: it becomes
// visible only when linked. -1 where the file system or the system cannot do
// that (then a named temporary is used), or when the link could not be made
// later because /proc is missing.
int OpenUnnamed(const ChangePath &path)
{
#ifdef O_TMPFILE
    if (::access("/proc/self/fd", X_OK) != 0)
        return -1;
    const int folder = path.OpenFolder();
    if (folder < 0)
        return -1;
    const int fd = ::openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    ::close(folder);
    return fd;
#else
    Q_UNUSED(path);
    return -1;
#endif
}

// Gives the unnamed file open as fd the name of path; fails when it exists.
bool LinkUnnamed(int fd, const ChangePath &path)
{
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
    return ::linkat(AT_FDCWD, self.constData(), path.Dir(), path.Name(), AT_SYMLINK_FOLLOW) == 0;
}

bool IsTaken(const ChangePath &path)
{
    struct stat st;
    return ::fstatat(path.Dir(), path.Name(), &st, AT_SYMLINK_NOFOLLOW) == 0 || errno != ENOENT;
}

// Our temporaries carry this mark (where the file system keeps extended
// attributes) until they have replaced their target, so that one left behind
// by a process killed at that moment is known as ours and not the user's.
#ifdef Q_OS_LINUX
const char kTemporaryMark[] = "user.cq.temporary";
#endif

void MarkAsTemporary(int fd)
{
#ifdef Q_OS_LINUX
    (void)::fsetxattr(fd, kTemporaryMark, "1", 1, 0);
#else
    Q_UNUSED(fd);
#endif
}

void UnmarkTemporary(int fd)
{
#ifdef Q_OS_LINUX
    (void)::fremovexattr(fd, kTemporaryMark);
#else
    Q_UNUSED(fd);
#endif
}

// A plain file at path that one of our writers left behind.
bool IsOurLeftover(const ChangePath &path)
{
#ifdef Q_OS_LINUX
    // Opened without following a link and without waiting on a FIFO.
    const int fd = ::openat(path.Dir(), path.Name(),
                            O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st;
    const bool ours = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)
        && ::fgetxattr(fd, kTemporaryMark, nullptr, 0) >= 0;
    ::close(fd);
    return ours;
#else
    Q_UNUSED(path);
    return false;
#endif
}
#endif

} // namespace

AtomicFileWriter::AtomicFileWriter(const QString &targetPath, const QString &tempPath)
    : m_asked(targetPath)
{
    // A link is followed so that the link stays a link; while an anchor is
    // installed only to a file beneath it.
    QString why;
    m_target = ResolveChangeTarget(targetPath, &why);
    if (m_target.isEmpty()) {
        Fail(why);
        return;
    }
    m_temp = tempPath.isEmpty() ? m_target + QLatin1Char('~') : tempPath;
}

AtomicFileWriter::~AtomicFileWriter()
{
    if (!m_committed)
        Cancel();
}

bool AtomicFileWriter::Fail(const QString &what)
{
    m_failed = true;
    m_error = what;
    return false;
}

bool AtomicFileWriter::IsOpen() const
{
    return m_file && m_file->isOpen();
}

bool AtomicFileWriter::Open()
{
    if (m_failed)
        return false;
    if (m_committed)
        return Fail(QStringLiteral("the file has already been committed"));
    if (m_file)
        return true;
    if (m_temp == m_target)
        return Fail(QStringLiteral("the temporary file must differ from the target"));
    // What is written is summed up for the record of a file made.
    if (JournalRecording())
        m_digest = std::make_unique<QCryptographicHash>(QCryptographicHash::Md5);
    // The temporary's own steps are no change of the user's files.
    const JournalQuiet quiet;
#ifndef Q_OS_WIN
    m_tempAt = std::make_unique<ChangePath>(m_temp);
    m_targetAt = std::make_unique<ChangePath>(m_target);
    if (!m_tempAt->Ok() || !m_targetAt->Ok())
        return Fail(QStringLiteral("cannot write %1: %2")
                        .arg(m_target,
                             QString::fromLocal8Bit(std::strerror(
                                 m_targetAt->Ok() ? m_tempAt->Error() : m_targetAt->Error()))));
    // A temporary of ours left behind by a killed process (a new file that
    // never replaced the target) goes; anything else of that name may be the
    // user's and stops the write.
    if (IsTaken(*m_tempAt) && !(IsOurLeftover(*m_tempAt) && RemoveFile(m_temp)))
        return Fail(QStringLiteral("the temporary file %1 already exists").arg(m_temp));
    // The data goes into a file without a name that takes the temporary's
    // name only once it is complete and synced, just before it replaces the
    // target: a process killed while writing leaves nothing behind.
    const int fd = OpenUnnamed(*m_tempAt);
    if (fd >= 0) {
        m_file = new QFile;
        if (m_file->open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
            m_unnamed = true;
            MarkAsTemporary(fd);
            return true;
        }
        ::close(fd);
        delete m_file;
        m_file = nullptr;
    }
    // An existing file of the temporary's name is never touched.
    const int named = ::openat(m_tempAt->Dir(), m_tempAt->Name(),
                               O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (named < 0)
        return Fail(
            errno == EEXIST
                ? QStringLiteral("the temporary file %1 already exists").arg(m_temp)
                : QStringLiteral("cannot create %1: %2").arg(m_temp, LastSystemErrorText()));
    m_file = new QFile;
    if (!m_file->open(named, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        ::close(named);
        ::unlinkat(m_tempAt->Dir(), m_tempAt->Name(), 0);
        delete m_file;
        m_file = nullptr;
        return Fail(QStringLiteral("cannot create %1").arg(m_temp));
    }
    MarkAsTemporary(named);
#else
    m_file = new QFile(m_temp);
    // NewOnly: an existing file of the temporary's name is never touched.
    if (!m_file->open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        const QString why = QFileInfo::exists(m_temp)
            ? QStringLiteral("the temporary file %1 already exists").arg(m_temp)
            : QStringLiteral("cannot create %1: %2").arg(m_temp, m_file->errorString());
        delete m_file;
        m_file = nullptr;
        return Fail(why);
    }
#endif
    return true;
}

bool AtomicFileWriter::Write(const char *data, qint64 size)
{
    if (!Open())
        return false;
    qint64 done = 0;
    while (done < size) {
        const qint64 n = m_file->write(data + done, size - done);
        if (n <= 0) {
            const QString why
                = QStringLiteral("cannot write %1: %2").arg(m_temp, m_file->errorString());
            RemoveTemp();
            return Fail(why);
        }
        done += n;
    }
    if (m_digest)
        m_digest->addData(QByteArrayView(data, size));
    m_written += size;
    return true;
}

bool AtomicFileWriter::Write(const QByteArray &data)
{
    return Write(data.constData(), data.size());
}

bool AtomicFileWriter::Commit()
{
    if (!Open())
        return false;
    // Replacing a file changes its content: recorded ahead, as every change.
    // A file made where none was is recorded with what it holds, so that it
    // is known again when the run is taken back.
    std::optional<JournalEntry> entry;
#ifndef Q_OS_WIN
    if (ActiveRecorder()) {
        struct stat existing;
        const bool exists
            = ::fstatat(m_targetAt->Dir(), m_targetAt->Name(), &existing, AT_SYMLINK_NOFOLLOW) == 0;
        if (exists && m_replace && S_ISREG(existing.st_mode))
            entry.emplace(JournalEntry::Rewritten(m_target));
        else if (!exists && errno == ENOENT && m_digest)
            entry.emplace(JournalEntry::FileMade(m_target, m_written,
                                                 QString::fromLatin1(m_digest->result().toHex())));
        if (entry && !entry->Ok()) {
            RemoveTemp();
            return Fail(JournalFailureText(m_target));
        }
    }
#endif
    const JournalQuiet quiet;
    if (!m_file->flush()) {
        const QString why
            = QStringLiteral("cannot write %1: %2").arg(m_temp, m_file->errorString());
        RemoveTemp();
        return Fail(why);
    }
    const int fd = m_file->handle();
#ifdef Q_OS_WIN
    if (::_commit(fd) != 0) {
        RemoveTemp();
        return Fail(QStringLiteral("cannot flush %1 to disk").arg(m_temp));
    }
    m_file->close();
    if (!m_permissionSource.isEmpty())
        QFile::setPermissions(m_temp, QFile::permissions(m_permissionSource));
    if (!m_replace) {
        QString why;
        if (!RenameNoReplace(m_temp, m_target, &why)) {
            RemoveTemp();
            return Fail(why);
        }
    } else if (!::MoveFileExW(reinterpret_cast<const wchar_t *>(m_temp.utf16()),
                              reinterpret_cast<const wchar_t *>(m_target.utf16()),
                              MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        // The error code first: removing the temporary sets one of its own.
        const QString why
            = QStringLiteral("cannot replace %1 (error %2)").arg(m_target).arg(::GetLastError());
        RemoveTemp();
        return Fail(why);
    }
#else
    // The file the rename takes the name from: one with other names keeps
    // them, and the split is told once the name is this file's.
    struct stat replaced;
    const bool splitsLinks = m_replace
        && ::fstatat(m_targetAt->Dir(), m_targetAt->Name(), &replaced, AT_SYMLINK_NOFOLLOW) == 0
        && S_ISREG(replaced.st_mode) && replaced.st_nlink > 1;
    struct stat original;
    const bool haveOriginal = m_permissionSource.isEmpty()
        ? ::fstatat(m_targetAt->Dir(), m_targetAt->Name(), &original, AT_SYMLINK_NOFOLLOW) == 0
            && S_ISREG(original.st_mode)
        : ::stat(QFile::encodeName(m_permissionSource).constData(), &original) == 0;
    if (haveOriginal || m_mode >= 0) {
        // Owner first: changing it may clear mode bits that chmod then restores.
        // Only the owner can be kept where the system allows it.
        struct stat mine;
        if (haveOriginal && ::fstat(fd, &mine) == 0
            && (mine.st_uid != original.st_uid || mine.st_gid != original.st_gid))
            if (::fchown(fd, original.st_uid, original.st_gid) != 0) {
                // Not allowed here: the file keeps its writer as owner.
            }
        const mode_t mode = m_mode >= 0 ? mode_t(m_mode) : original.st_mode & 07777;
        // Without write permission the mark could not be taken off later.
        if (!(mode & S_IWUSR))
            UnmarkTemporary(fd);
        if (::fchmod(fd, mode) != 0) {
            const QString why = QStringLiteral("cannot set the permissions of %1: %2")
                                    .arg(m_temp, LastSystemErrorText());
            RemoveTemp();
            return Fail(why);
        }
    }
    if (m_modifiedNs >= 0) {
        const struct timespec times[2] = {
            {0, UTIME_OMIT}, {time_t(m_modifiedNs / 1000000000), long(m_modifiedNs % 1000000000)}};
        if (::futimens(fd, times) != 0) {
            const QString why = QStringLiteral("cannot set the time of %1: %2")
                                    .arg(m_temp, LastSystemErrorText());
            RemoveTemp();
            return Fail(why);
        }
    }
    if (::fsync(fd) != 0) {
        const QString why
            = QStringLiteral("cannot flush %1 to disk: %2").arg(m_temp, LastSystemErrorText());
        RemoveTemp();
        return Fail(why);
    }
    if (m_unnamed) {
        // A file of that name that came meanwhile is left alone.
        if (!LinkUnnamed(fd, *m_tempAt)) {
            const QString why = errno == EEXIST
                ? QStringLiteral("the temporary file %1 already exists").arg(m_temp)
                : QStringLiteral("cannot create %1: %2").arg(m_temp, LastSystemErrorText());
            RemoveTemp();
            return Fail(why);
        }
        m_unnamed = false;
    }
    if (!m_replace) {
        QString why;
        if (!RenameNoReplace(m_temp, m_target, &why)) {
            RemoveTemp();
            return Fail(why);
        }
    } else if (::renameat(m_tempAt->Dir(), m_tempAt->Name(), m_targetAt->Dir(), m_targetAt->Name())
               != 0) {
        const QString why
            = QStringLiteral("cannot replace %1: %2").arg(m_target, LastSystemErrorText());
        RemoveTemp();
        return Fail(why);
    }
    UnmarkTemporary(fd);
    m_file->close();
    SyncFolderOf(*m_targetAt);
    if (splitsLinks)
        NoteHardLinkSplit(m_asked);
#endif
    delete m_file;
    m_file = nullptr;
    m_committed = true;
    m_error.clear();
    if (entry)
        entry->Done();
    return true;
}

void AtomicFileWriter::RemoveTemp()
{
    if (!m_file)
        return;
    m_file->close();
    // An unnamed file vanishes with its handle; the name may be someone else's.
#ifndef Q_OS_WIN
    if (!m_unnamed && m_tempAt)
        ::unlinkat(m_tempAt->Dir(), m_tempAt->Name(), 0);
#else
    if (!m_unnamed)
        QFile::remove(m_temp);
#endif
    m_unnamed = false;
    delete m_file;
    m_file = nullptr;
}

void AtomicFileWriter::Cancel()
{
    RemoveTemp();
}

bool WriteFileAtomically(const QString &nativePath, const QByteArray &data, QString *error)
{
    AtomicFileWriter writer(nativePath);
    const bool ok = writer.Write(data) && writer.Commit();
    if (!ok && error)
        *error = writer.ErrorString();
    return ok;
}

} // namespace cq
