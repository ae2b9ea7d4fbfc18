#include "platform/AtomicFile.h"

#include "platform/PlatformErrors.h"
#include "platform/RenameNoReplace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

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
void SyncFolderOf(const QString &path)
{
    const QByteArray dir = QFile::encodeName(QFileInfo(path).absolutePath());
    const int fd = ::open(dir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// A file without a name in folder, for writing: it becomes visible only when
// linked. -1 where the file system or the system cannot do that (then a
// named temporary is used), or when the link could not be made later because
// /proc is missing.
int OpenUnnamed(const QString &folder)
{
#ifdef O_TMPFILE
    if (::access("/proc/self/fd", X_OK) != 0)
        return -1;
    return ::open(QFile::encodeName(folder).constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
#else
    Q_UNUSED(folder);
    return -1;
#endif
}

// Gives the unnamed file open as fd the name path; fails when path exists.
bool LinkUnnamed(int fd, const QString &path)
{
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
    return ::linkat(AT_FDCWD, self.constData(), AT_FDCWD, QFile::encodeName(path).constData(),
                    AT_SYMLINK_FOLLOW) == 0;
}

bool IsTaken(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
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
bool IsOurLeftover(const QString &path)
{
#ifdef Q_OS_LINUX
    const QByteArray name = QFile::encodeName(path);
    struct stat st;
    return ::lstat(name.constData(), &st) == 0 && S_ISREG(st.st_mode)
           && ::lgetxattr(name.constData(), kTemporaryMark, nullptr, 0) >= 0;
#else
    Q_UNUSED(path);
    return false;
#endif
}
#endif

// The file a write to path really replaces: a symbolic link is followed so
// that the link stays a link. Empty when the link leads nowhere.
QString ResolveTarget(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isSymLink())
        return path;
    const QString real = info.canonicalFilePath();
    return real.isEmpty() ? QString() : QDir::toNativeSeparators(real);
}

} // namespace

AtomicFileWriter::AtomicFileWriter(const QString &targetPath, const QString &tempPath)
    : m_target(ResolveTarget(targetPath))
{
    if (m_target.isEmpty()) {
        fail(QStringLiteral("the symbolic link %1 leads nowhere").arg(targetPath));
        return;
    }
    m_temp = tempPath.isEmpty() ? m_target + QLatin1Char('~') : tempPath;
}

AtomicFileWriter::~AtomicFileWriter()
{
    if (!m_committed)
        cancel();
}

bool AtomicFileWriter::fail(const QString &what)
{
    m_failed = true;
    m_error = what;
    return false;
}

bool AtomicFileWriter::isOpen() const
{
    return m_file && m_file->isOpen();
}

bool AtomicFileWriter::open()
{
    if (m_failed)
        return false;
    if (m_committed)
        return fail(QStringLiteral("the file has already been committed"));
    if (m_file)
        return true;
    if (m_temp == m_target)
        return fail(QStringLiteral("the temporary file must differ from the target"));
#ifndef Q_OS_WIN
    // A temporary of ours left behind by a killed process (a new file that
    // never replaced the target) goes; anything else of that name may be the
    // user's and stops the write.
    if (IsTaken(m_temp) && !(IsOurLeftover(m_temp) && QFile::remove(m_temp)))
        return fail(QStringLiteral("the temporary file %1 already exists").arg(m_temp));
    // The data goes into a file without a name that takes the temporary's
    // name only once it is complete and synced, just before it replaces the
    // target: a process killed while writing leaves nothing behind.
    const int fd = OpenUnnamed(QFileInfo(m_temp).absolutePath());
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
#endif
    m_file = new QFile(m_temp);
    // NewOnly: an existing file of the temporary's name is never touched.
    if (!m_file->open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        const QString why = QFileInfo::exists(m_temp)
                                ? QStringLiteral("the temporary file %1 already exists").arg(m_temp)
                                : QStringLiteral("cannot create %1: %2").arg(m_temp, m_file->errorString());
        delete m_file;
        m_file = nullptr;
        return fail(why);
    }
#ifndef Q_OS_WIN
    MarkAsTemporary(m_file->handle());
#endif
    return true;
}

bool AtomicFileWriter::write(const char *data, qint64 size)
{
    if (!open())
        return false;
    qint64 done = 0;
    while (done < size) {
        const qint64 n = m_file->write(data + done, size - done);
        if (n <= 0) {
            const QString why = QStringLiteral("cannot write %1: %2").arg(m_temp, m_file->errorString());
            removeTemp();
            return fail(why);
        }
        done += n;
    }
    return true;
}

bool AtomicFileWriter::write(const QByteArray &data)
{
    return write(data.constData(), data.size());
}

bool AtomicFileWriter::commit()
{
    if (!open())
        return false;
    if (!m_file->flush()) {
        const QString why = QStringLiteral("cannot write %1: %2").arg(m_temp, m_file->errorString());
        removeTemp();
        return fail(why);
    }
    const int fd = m_file->handle();
#ifdef Q_OS_WIN
    if (::_commit(fd) != 0) {
        removeTemp();
        return fail(QStringLiteral("cannot flush %1 to disk").arg(m_temp));
    }
    m_file->close();
    if (!m_permissionSource.isEmpty())
        QFile::setPermissions(m_temp, QFile::permissions(m_permissionSource));
    if (!m_replace) {
        QString why;
        if (!RenameNoReplace(m_temp, m_target, &why)) {
            removeTemp();
            return fail(why);
        }
    } else if (!::MoveFileExW(reinterpret_cast<const wchar_t *>(m_temp.utf16()),
                              reinterpret_cast<const wchar_t *>(m_target.utf16()),
                              MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        removeTemp();
        return fail(QStringLiteral("cannot replace %1 (error %2)").arg(m_target).arg(::GetLastError()));
    }
#else
    const QString &modeFrom = m_permissionSource.isEmpty() ? m_target : m_permissionSource;
    struct stat original;
    if (::stat(QFile::encodeName(modeFrom).constData(), &original) == 0) {
        // Owner first: changing it may clear mode bits that chmod then restores.
        // Only the owner can be kept where the system allows it.
        struct stat mine;
        if (::fstat(fd, &mine) == 0
            && (mine.st_uid != original.st_uid || mine.st_gid != original.st_gid))
            (void)::fchown(fd, original.st_uid, original.st_gid);
        // Without write permission the mark could not be taken off later.
        if (!(original.st_mode & S_IWUSR))
            UnmarkTemporary(fd);
        if (::fchmod(fd, original.st_mode & 07777) != 0) {
            const QString why = QStringLiteral("cannot set the permissions of %1: %2").arg(m_temp, LastSystemErrorText());
            removeTemp();
            return fail(why);
        }
    }
    if (::fsync(fd) != 0) {
        const QString why = QStringLiteral("cannot flush %1 to disk: %2").arg(m_temp, LastSystemErrorText());
        removeTemp();
        return fail(why);
    }
    if (m_unnamed) {
        // A file of that name that came meanwhile is left alone.
        if (!LinkUnnamed(fd, m_temp)) {
            const QString why = errno == EEXIST
                                    ? QStringLiteral("the temporary file %1 already exists").arg(m_temp)
                                    : QStringLiteral("cannot create %1: %2").arg(m_temp, LastSystemErrorText());
            removeTemp();
            return fail(why);
        }
        m_unnamed = false;
    }
    if (!m_replace) {
        QString why;
        if (!RenameNoReplace(m_temp, m_target, &why)) {
            removeTemp();
            return fail(why);
        }
    } else if (::rename(QFile::encodeName(m_temp).constData(), QFile::encodeName(m_target).constData()) != 0) {
        const QString why = QStringLiteral("cannot replace %1: %2").arg(m_target, LastSystemErrorText());
        removeTemp();
        return fail(why);
    }
    UnmarkTemporary(fd);
    m_file->close();
    SyncFolderOf(m_target);
#endif
    delete m_file;
    m_file = nullptr;
    m_committed = true;
    m_error.clear();
    return true;
}

void AtomicFileWriter::removeTemp()
{
    if (!m_file)
        return;
    m_file->close();
    // An unnamed file vanishes with its handle; the name may be someone else's.
    if (!m_unnamed)
        QFile::remove(m_temp);
    m_unnamed = false;
    delete m_file;
    m_file = nullptr;
}

void AtomicFileWriter::cancel()
{
    removeTemp();
}

bool WriteFileAtomically(const QString &nativePath, const QByteArray &data, QString *error)
{
    AtomicFileWriter writer(nativePath);
    const bool ok = writer.write(data) && writer.commit();
    if (!ok && error)
        *error = writer.errorString();
    return ok;
}

} // namespace cq
