/*
 * Holds a handle on a run's start folder and resolves every path that a change touches beneath it.
 * TreeAnchor::Open keeps the folder as given, its fully resolved form and, outside Windows, an
 * O_PATH handle on it. LevelsOf turns a path under either root into levels, and OpenLevels opens
 * those levels from the handle: with openat2 where the Linux kernel has it, otherwise by an
 * O_NOFOLLOW walk. AnchorScope and AnchorPause set a per-thread active anchor, which ChangePath,
 * ResolveChangeTarget and the file-opening helpers read on each call. Each scope restores the
 * anchor it found, so scopes on one thread must end in reverse order of creation.
 */
#include "platform/TreeAnchor.h"

#include "platform/PlatformErrors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <utility>

#ifndef Q_OS_WIN
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef Q_OS_LINUX
#include <linux/openat2.h>
#include <sys/syscall.h>
#endif
#endif

namespace cq {

namespace {

// The innermost installed anchor of this thread. The AnchorScope that installed it owns it; this
// pointer does not.
thread_local const TreeAnchor *t_active = nullptr;

#ifdef Q_OS_WIN
constexpr Qt::CaseSensitivity kPathCase = Qt::CaseInsensitive;
#else
constexpr Qt::CaseSensitivity kPathCase = Qt::CaseSensitive;
#endif

// Clean, absolute, with '/' between levels (Qt's own form).
QString CleanAbsolute(const QString &nativePath)
{
    if (nativePath.isEmpty())
        return QString();
    // QFileInfo makes a relative path absolute against the current folder, then cleanPath folds
    // "." and ".." levels. For example, "a/../b" run from "/home/u" becomes "/home/u/b". Links are
    // not resolved here.
    return QDir::cleanPath(QFileInfo(QDir::fromNativeSeparators(nativePath)).absoluteFilePath());
}

// The levels of path below root, both in Qt's clean form; false when path is
// not strictly below root.
bool LevelsBelow(const QString &path, const QString &root, QStringList *levels)
{
    if (root.isEmpty())
        return false;
    // The trailing '/' keeps "/work/ab" from counting as below "/work/a". The root "/" already
    // ends in one.
    const QString prefix = root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/');
    if (!path.startsWith(prefix, kPathCase) || path.size() == prefix.size())
        return false;
    // "/work/a/b" under "/work" gives ["a", "b"]. Any empty, "." or ".." level refuses the whole
    // path, so no level list can climb out of the root.
    const QStringList parts = path.mid(prefix.size()).split(QLatin1Char('/'));
    for (const QString &level : parts)
        if (level.isEmpty() || level == QLatin1String(".") || level == QLatin1String(".."))
            return false;
    if (levels)
        *levels = parts;
    return true;
}

#ifndef Q_OS_WIN
// Component by component: every level opened with O_NOFOLLOW, so a link
// anywhere on the way stops the walk.
int OpenLevelsByWalk(int anchor, const QStringList &levels)
{
    // The loop closes every handle it moves past, so it starts from a copy of the anchor's handle
    // rather than the anchor's own.
    int current = ::fcntl(anchor, F_DUPFD_CLOEXEC, 0);
    for (const QString &level : levels) {
        if (current < 0)
            return -1;
        const QByteArray name = QFile::encodeName(level);
        const int next = ::openat(current, name.constData(),
                                  O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        // errno is saved before close, which may overwrite it.
        int code = errno;
        // Whatever error the open gives when this level is a link, fstatat looks at the level
        // without following it, and a link is reported as ELOOP, as OpenParent promises.
        if (next < 0) {
            struct stat st;
            if (::fstatat(current, name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0
                && S_ISLNK(st.st_mode))
                code = ELOOP;
        }
        ::close(current);
        if (next < 0) {
            errno = code;
            return -1;
        }
        current = next;
    }
    return current;
}

#ifdef Q_OS_LINUX
// 1: openat2 works, 0: not tried yet, -1: the kernel lacks it.
std::atomic<int> g_openat2 {0};

std::atomic<bool> g_useOpenat2 {true};

int OpenLevelsBeneath(int anchor, const QStringList &levels)
{
    // -2 tells OpenLevels to fall back to the walk. -1 is a real failure with errno set.
    if (!g_useOpenat2.load(std::memory_order_relaxed)
        || g_openat2.load(std::memory_order_relaxed) < 0)
        return -2;
    struct open_how how = {};
    how.flags = O_PATH | O_DIRECTORY | O_CLOEXEC;
    // RESOLVE_BENEATH refuses any step out of the anchor, and RESOLVE_NO_SYMLINKS refuses every
    // link on the way. One call therefore checks what the walk checks level by level.
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
    const QByteArray path = QFile::encodeName(levels.join(QLatin1Char('/')));
    const long fd = ::syscall(SYS_openat2, anchor, path.constData(), &how, sizeof how);
    if (fd >= 0) {
        g_openat2.store(1, std::memory_order_relaxed);
        return int(fd);
    }
    // EINVAL on the first call ever is taken as the flags being unknown, and it disables openat2
    // for the process. After a call has worked, EINVAL is an ordinary failure.
    if (errno == ENOSYS || errno == E2BIG || (errno == EINVAL && g_openat2.load() == 0)) {
        g_openat2.store(-1, std::memory_order_relaxed);
        return -2;
    }
    if (errno == EXDEV) // a step that would leave the anchor
        errno = EPERM;
    return -1;
}
#endif
#endif

} // namespace

TreeAnchor::~TreeAnchor()
{
#ifndef Q_OS_WIN
    if (m_fd >= 0)
        ::close(m_fd);
#endif
}

std::unique_ptr<TreeAnchor> TreeAnchor::Open(const QString &folder, QString *error)
{
    // canonicalFilePath follows every link and is empty when the path does not exist. The check
    // below treats that like a non-folder.
    const QString root = CleanAbsolute(folder);
    const QString resolved = QFileInfo(root).canonicalFilePath();
    if (root.isEmpty() || resolved.isEmpty() || !QFileInfo(resolved).isDir()) {
        Fail(error, QStringLiteral("%1 is not a folder").arg(folder));
        return nullptr;
    }
    std::unique_ptr<TreeAnchor> anchor(new TreeAnchor);
    anchor->m_root = root;
    anchor->m_resolvedRoot = resolved;
#ifndef Q_OS_WIN
    // The handle is taken on the resolved folder and stays on it, whatever later happens to either
    // path name.
    anchor->m_fd = ::open(QFile::encodeName(resolved).constData(),
                          O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (anchor->m_fd < 0) {
        Fail(error, QStringLiteral("cannot open %1: %2").arg(folder, LastSystemErrorText()));
        return nullptr;
    }
#endif
    return anchor;
}

std::unique_ptr<TreeAnchor> TreeAnchor::OpenKnown(const QString &folder, const QString &resolved,
                                                  const QString &identity, QString *error)
{
    QString reason;
    // The resolved path is tried first, then the path as given. reason keeps the later failure,
    // and it stays empty when both paths are empty.
    for (const QString &way : {resolved, folder}) {
        if (way.isEmpty())
            continue;
        std::unique_ptr<TreeAnchor> anchor = Open(way, &reason);
        // Identity is checked on the handle held, so a swap between the
        // path's resolution and the open cannot pass.
        if (anchor && (identity.isEmpty() || anchor->Identity() == identity)) {
            // Open set m_root to the path it was given. Restoring the path the user gave keeps
            // paths built through the user's link beneath the anchor.
            anchor->m_root = CleanAbsolute(folder);
            return anchor;
        }
        if (anchor)
            reason = QStringLiteral("%1 is another folder now").arg(way);
    }
    Fail(error, reason);
    return nullptr;
}

QString TreeAnchor::Identity() const
{
#ifndef Q_OS_WIN
    struct stat st;
    // Same "<device>:<inode>" form as FolderIdentity, so the two compare as strings. Empty when
    // fstat fails.
    if (::fstat(m_fd, &st) == 0)
        return QStringLiteral("%1:%2").arg(quint64(st.st_dev)).arg(quint64(st.st_ino));
    return QString();
#else
    return FolderIdentity(m_resolvedRoot);
#endif
}

namespace {

QString IdentityOf(const QString &nativePath, bool followLast)
{
#ifndef Q_OS_WIN
    struct stat st;
    const QByteArray path = QFile::encodeName(nativePath);
    // stat follows a link at the last level; lstat does not.
    if (!nativePath.isEmpty()
        && (followLast ? ::stat(path.constData(), &st) : ::lstat(path.constData(), &st)) == 0)
        return QStringLiteral("%1:%2").arg(quint64(st.st_dev)).arg(quint64(st.st_ino));
#else
    Q_UNUSED(nativePath);
    Q_UNUSED(followLast);
#endif
    return QString();
}

} // namespace

QString FolderIdentity(const QString &nativePath)
{
    return IdentityOf(nativePath, true);
}

QString EntryIdentity(const QString &nativePath)
{
    return IdentityOf(nativePath, false);
}

bool TreeAnchor::LevelsOf(const QString &nativePath, QStringList *levels) const
{
    const QString path = CleanAbsolute(nativePath);
    // With "/home/u/link" leading to "/data/x", both "/home/u/link/a" and "/data/x/a" give ["a"].
    return LevelsBelow(path, m_root, levels) || LevelsBelow(path, m_resolvedRoot, levels);
}

bool TreeAnchor::Contains(const QString &nativePath) const
{
    const QString path = CleanAbsolute(nativePath);
    // LevelsOf leaves out the anchor itself, so the exact matches against either root are checked
    // first.
    return path.compare(m_root, kPathCase) == 0 || path.compare(m_resolvedRoot, kPathCase) == 0
        || LevelsOf(nativePath, nullptr);
}

#ifndef Q_OS_WIN
int TreeAnchor::OpenLevels(const QStringList &levels) const
{
    // For an empty list, a copy of the handle is returned, so the caller can close it without
    // closing the anchor's own.
    if (levels.isEmpty())
        return ::fcntl(m_fd, F_DUPFD_CLOEXEC, 0);
#ifdef Q_OS_LINUX
    const int fd = OpenLevelsBeneath(m_fd, levels);
    if (fd != -2)
        return fd;
#endif
    return OpenLevelsByWalk(m_fd, levels);
}

int TreeAnchor::OpenAbove(QByteArray *leaf) const
{
    const QFileInfo info(m_resolvedRoot);
    // The folder above is opened by path, following links. Only the device and inode check below
    // ties the name found there to the folder this anchor holds.
    const int above = ::open(QFile::encodeName(info.path()).constData(),
                             O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (above < 0)
        return -1;
    *leaf = QFile::encodeName(info.fileName());
    struct stat mine, there;
    // If the anchor was renamed, or its name now is a link or another folder, the device or inode
    // differs and EPERM is returned.
    if (::fstat(m_fd, &mine) != 0
        || ::fstatat(above, leaf->constData(), &there, AT_SYMLINK_NOFOLLOW) != 0
        || mine.st_dev != there.st_dev || mine.st_ino != there.st_ino) {
        ::close(above);
        errno = EPERM;
        return -1;
    }
    return above;
}

int TreeAnchor::OpenParent(const QString &nativePath, QByteArray *leaf) const
{
    QStringList levels;
    if (!LevelsOf(nativePath, &levels)) {
        errno = EPERM;
        return -1;
    }
    *leaf = QFile::encodeName(levels.takeLast());
    return OpenLevels(levels);
}
#endif

AnchorScope::AnchorScope(const QString &folder)
    : m_anchor(TreeAnchor::Open(folder)), m_previous(t_active)
{
    // A failed open installs nothing, so the anchor already in force stays in force.
    if (m_anchor)
        t_active = m_anchor.get();
}

AnchorScope::AnchorScope(std::unique_ptr<TreeAnchor> anchor)
    : m_anchor(std::move(anchor)), m_previous(t_active)
{
    if (m_anchor)
        t_active = m_anchor.get();
}

AnchorScope::~AnchorScope()
{
    // Only a scope that installed an anchor restores the one it found.
    if (m_anchor)
        t_active = m_previous;
}

const TreeAnchor *ActiveAnchor()
{
    return t_active;
}

AnchorPause::AnchorPause() : m_paused(t_active)
{
    // Lifted even when none is installed. The destructor puts back whatever was there.
    t_active = nullptr;
}

AnchorPause::~AnchorPause()
{
    t_active = m_paused;
}

void ResolveWithOpenat2(bool use)
{
#ifdef Q_OS_LINUX
    // Process-wide and read by every thread. A kernel already found lacking openat2 keeps the walk
    // even after this is turned back on.
    g_useOpenat2.store(use);
#else
    Q_UNUSED(use);
#endif
}

QString ResolveChangeTarget(const QString &nativePath, QString *error)
{
    const QFileInfo info(nativePath);
    // Only a link at the last level is resolved here. Links on the way are left for the anchored
    // open to refuse.
    if (!info.isSymLink())
        return nativePath;
    const QString real = info.canonicalFilePath();
    if (real.isEmpty()) {
        Fail(error, QStringLiteral("the symbolic link %1 leads nowhere").arg(nativePath));
        return QString();
    }
    const TreeAnchor *anchor = ActiveAnchor();
    // LevelsOf, not Contains: the target must lie strictly below the anchor.
    if (anchor && !anchor->LevelsOf(real, nullptr)) {
        Fail(error,
             QStringLiteral("the symbolic link %1 leads outside %2")
                 .arg(nativePath, QDir::toNativeSeparators(anchor->Root())));
        return QString();
    }
    return QDir::toNativeSeparators(real);
}

namespace {

// Opens the file a change of nativePath writes in this mode (read and write,
// or read alone), as OpenFileForChange says.
bool OpenChangeTarget(QFile &file, const QString &nativePath, QIODevice::OpenMode mode,
                      QString *error)
{
    const QString target = ResolveChangeTarget(nativePath, error);
    if (target.isEmpty())
        return false;
#ifdef Q_OS_WIN
    const TreeAnchor *anchor = ActiveAnchor();
    file.setFileName(target);
    if ((anchor && !anchor->levelsOf(target, nullptr))
        || !file.open(mode | QIODevice::ExistingOnly))
        return Fail(error, QStringLiteral("cannot open %1").arg(nativePath));
    return true;
#else
    // ReadWrite includes the WriteOnly bit, so OpenFileForChange asks for O_RDWR and
    // OpenFileForCopy for O_RDONLY.
    const int access = mode & QIODevice::WriteOnly ? O_RDWR : O_RDONLY;
    const ChangePath at(target);
    // O_NOFOLLOW fails the open if the target was swapped for a link after ResolveChangeTarget.
    // O_NONBLOCK keeps a FIFO put in its place from blocking the open.
    const int fd = at.Ok()
        ? ::openat(at.Dir(), at.Name(), access | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC)
        : -1;
    if (fd < 0)
        return Fail(error,
                    QStringLiteral("cannot open %1: %2")
                        .arg(nativePath,
                             QString::fromLocal8Bit(std::strerror(at.Ok() ? errno : at.Error()))));
    struct stat st;
    // Only a regular file is accepted. F_SETFL 0 then drops O_NONBLOCK, so reads and writes block
    // as usual.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || ::fcntl(fd, F_SETFL, 0) != 0) {
        ::close(fd);
        return Fail(error, QStringLiteral("%1 is not a plain file").arg(nativePath));
    }
    file.setFileName(target);
    // With AutoCloseHandle the QFile owns fd once open succeeds. fd is closed here only on
    // failure.
    if (!file.open(fd, mode, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return Fail(error, QStringLiteral("cannot open %1").arg(nativePath));
    }
    return true;
#endif
}

} // namespace

bool OpenFileForChange(QFile &file, const QString &nativePath, bool unbuffered, QString *error)
{
    QIODevice::OpenMode mode = QIODevice::ReadWrite;
    if (unbuffered)
        mode |= QIODevice::Unbuffered;
    return OpenChangeTarget(file, nativePath, mode, error);
}

bool OpenFileForCopy(QFile &file, const QString &nativePath, QString *error)
{
    return OpenChangeTarget(file, nativePath, QIODevice::ReadOnly, error);
}

#ifndef Q_OS_WIN
ChangePath::ChangePath(const QString &nativePath, Mode mode) : m_dir(AT_FDCWD)
{
    // Unanchored ignores an installed anchor, for places that lie outside it.
    const TreeAnchor *anchor = mode == Anchored ? ActiveAnchor() : nullptr;
    if (nativePath.isEmpty()) {
        m_error = ENOENT;
        return;
    }
    if (!anchor) {
        // Without an anchor, the whole path goes to the *at calls against AT_FDCWD. Its folder is
        // kept as a path for OpenFolder.
        m_name = QFile::encodeName(nativePath);
        m_folder = QFile::encodeName(QFileInfo(nativePath).absolutePath());
        return;
    }
    // A path the anchor contains but with no levels below it is the anchor itself, reached through
    // the folder above.
    const bool isAnchor = !anchor->LevelsOf(nativePath, nullptr) && anchor->Contains(nativePath);
    m_dir = isAnchor ? anchor->OpenAbove(&m_name) : anchor->OpenParent(nativePath, &m_name);
    if (m_dir < 0) {
        // With errno at 0 the failure is still recorded, as EPERM, since Ok reads 0 as success.
        // The reset leaves Dir at AT_FDCWD and Name empty.
        m_error = errno ? errno : EPERM;
        m_dir = AT_FDCWD;
        m_name.clear();
        return;
    }
    m_ownDir = true;
}

ChangePath::~ChangePath()
{
    if (m_ownDir)
        ::close(m_dir);
}

int ChangePath::OpenFolder() const
{
    if (!Ok()) {
        errno = m_error;
        return -1;
    }
    if (m_ownDir)
        return ::openat(m_dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    return ::open(m_folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}
#endif

} // namespace cq
