#include "platform/TreeAnchor.h"

#include "platform/PlatformErrors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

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
    return QDir::cleanPath(QFileInfo(QDir::fromNativeSeparators(nativePath)).absoluteFilePath());
}

// The levels of path below root, both in Qt's clean form; false when path is
// not strictly below root.
bool LevelsBelow(const QString &path, const QString &root, QStringList *levels)
{
    if (root.isEmpty())
        return false;
    const QString prefix = root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/');
    if (!path.startsWith(prefix, kPathCase) || path.size() == prefix.size())
        return false;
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
    int current = ::fcntl(anchor, F_DUPFD_CLOEXEC, 0);
    for (const QString &level : levels) {
        if (current < 0)
            return -1;
        const QByteArray name = QFile::encodeName(level);
        const int next = ::openat(current, name.constData(),
                                  O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        int code = errno;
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
    if (!g_useOpenat2.load(std::memory_order_relaxed)
        || g_openat2.load(std::memory_order_relaxed) < 0)
        return -2;
    struct open_how how = {};
    how.flags = O_PATH | O_DIRECTORY | O_CLOEXEC;
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
    const QByteArray path = QFile::encodeName(levels.join(QLatin1Char('/')));
    const long fd = ::syscall(SYS_openat2, anchor, path.constData(), &how, sizeof how);
    if (fd >= 0) {
        g_openat2.store(1, std::memory_order_relaxed);
        return int(fd);
    }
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
    if (fd_ >= 0)
        ::close(fd_);
#endif
}

std::unique_ptr<TreeAnchor> TreeAnchor::Open(const QString &folder, QString *error)
{
    const QString root = CleanAbsolute(folder);
    const QString resolved = QFileInfo(root).canonicalFilePath();
    if (root.isEmpty() || resolved.isEmpty() || !QFileInfo(resolved).isDir()) {
        Fail(error, QStringLiteral("%1 is not a folder").arg(folder));
        return nullptr;
    }
    std::unique_ptr<TreeAnchor> anchor(new TreeAnchor);
    anchor->root_ = root;
    anchor->resolvedRoot_ = resolved;
#ifndef Q_OS_WIN
    anchor->fd_ = ::open(QFile::encodeName(resolved).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (anchor->fd_ < 0) {
        Fail(error, QStringLiteral("cannot open %1: %2").arg(folder, LastSystemErrorText()));
        return nullptr;
    }
#endif
    return anchor;
}

bool TreeAnchor::levelsOf(const QString &nativePath, QStringList *levels) const
{
    const QString path = CleanAbsolute(nativePath);
    return LevelsBelow(path, root_, levels) || LevelsBelow(path, resolvedRoot_, levels);
}

bool TreeAnchor::contains(const QString &nativePath) const
{
    const QString path = CleanAbsolute(nativePath);
    return path.compare(root_, kPathCase) == 0 || path.compare(resolvedRoot_, kPathCase) == 0
        || levelsOf(nativePath, nullptr);
}

#ifndef Q_OS_WIN
int TreeAnchor::openLevels(const QStringList &levels) const
{
    if (levels.isEmpty())
        return ::fcntl(fd_, F_DUPFD_CLOEXEC, 0);
#ifdef Q_OS_LINUX
    const int fd = OpenLevelsBeneath(fd_, levels);
    if (fd != -2)
        return fd;
#endif
    return OpenLevelsByWalk(fd_, levels);
}

int TreeAnchor::openAbove(QByteArray *leaf) const
{
    const QFileInfo info(resolvedRoot_);
    const int above = ::open(QFile::encodeName(info.path()).constData(),
                             O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (above < 0)
        return -1;
    *leaf = QFile::encodeName(info.fileName());
    struct stat mine, there;
    if (::fstat(fd_, &mine) != 0
        || ::fstatat(above, leaf->constData(), &there, AT_SYMLINK_NOFOLLOW) != 0
        || mine.st_dev != there.st_dev || mine.st_ino != there.st_ino) {
        ::close(above);
        errno = EPERM;
        return -1;
    }
    return above;
}

int TreeAnchor::openParent(const QString &nativePath, QByteArray *leaf) const
{
    QStringList levels;
    if (!levelsOf(nativePath, &levels)) {
        errno = EPERM;
        return -1;
    }
    *leaf = QFile::encodeName(levels.takeLast());
    return openLevels(levels);
}
#endif

AnchorScope::AnchorScope(const QString &folder)
    : anchor_(TreeAnchor::Open(folder)), previous_(t_active)
{
    if (anchor_)
        t_active = anchor_.get();
}

AnchorScope::~AnchorScope()
{
    if (anchor_)
        t_active = previous_;
}

const TreeAnchor *ActiveAnchor()
{
    return t_active;
}

void ResolveWithOpenat2(bool use)
{
#ifdef Q_OS_LINUX
    g_useOpenat2.store(use);
#else
    Q_UNUSED(use);
#endif
}

QString ResolveChangeTarget(const QString &nativePath, QString *error)
{
    const QFileInfo info(nativePath);
    if (!info.isSymLink())
        return nativePath;
    const QString real = info.canonicalFilePath();
    if (real.isEmpty()) {
        Fail(error, QStringLiteral("the symbolic link %1 leads nowhere").arg(nativePath));
        return QString();
    }
    const TreeAnchor *anchor = ActiveAnchor();
    if (anchor && !anchor->levelsOf(real, nullptr)) {
        Fail(error,
             QStringLiteral("the symbolic link %1 leads outside %2")
                 .arg(nativePath, QDir::toNativeSeparators(anchor->root())));
        return QString();
    }
    return QDir::toNativeSeparators(real);
}

bool OpenFileForChange(QFile &file, const QString &nativePath, bool unbuffered, QString *error)
{
    const QString target = ResolveChangeTarget(nativePath, error);
    if (target.isEmpty())
        return false;
    QIODevice::OpenMode mode = QIODevice::ReadWrite;
    if (unbuffered)
        mode |= QIODevice::Unbuffered;
#ifdef Q_OS_WIN
    const TreeAnchor *anchor = ActiveAnchor();
    file.setFileName(target);
    if ((anchor && !anchor->levelsOf(target, nullptr))
        || !file.open(mode | QIODevice::ExistingOnly))
        return Fail(error, QStringLiteral("cannot open %1").arg(nativePath));
    return true;
#else
    const ChangePath at(target);
    const int fd = at.ok()
        ? ::openat(at.dir(), at.name(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC)
        : -1;
    if (fd < 0)
        return Fail(error,
                    QStringLiteral("cannot open %1: %2")
                        .arg(nativePath,
                             QString::fromLocal8Bit(std::strerror(at.ok() ? errno : at.error()))));
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || ::fcntl(fd, F_SETFL, 0) != 0) {
        ::close(fd);
        return Fail(error, QStringLiteral("%1 is not a plain file").arg(nativePath));
    }
    file.setFileName(target);
    if (!file.open(fd, mode, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return Fail(error, QStringLiteral("cannot open %1").arg(nativePath));
    }
    return true;
#endif
}

#ifndef Q_OS_WIN
ChangePath::ChangePath(const QString &nativePath, Mode mode) : dir_(AT_FDCWD)
{
    const TreeAnchor *anchor = mode == Anchored ? ActiveAnchor() : nullptr;
    if (nativePath.isEmpty()) {
        error_ = ENOENT;
        return;
    }
    if (!anchor) {
        name_ = QFile::encodeName(nativePath);
        folder_ = QFile::encodeName(QFileInfo(nativePath).absolutePath());
        return;
    }
    const bool isAnchor = !anchor->levelsOf(nativePath, nullptr) && anchor->contains(nativePath);
    dir_ = isAnchor ? anchor->openAbove(&name_) : anchor->openParent(nativePath, &name_);
    if (dir_ < 0) {
        error_ = errno ? errno : EPERM;
        dir_ = AT_FDCWD;
        name_.clear();
        return;
    }
    ownDir_ = true;
}

ChangePath::~ChangePath()
{
    if (ownDir_)
        ::close(dir_);
}

int ChangePath::openFolder() const
{
    if (!ok()) {
        errno = error_;
        return -1;
    }
    if (ownDir_)
        return ::openat(dir_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    return ::open(folder_.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}
#endif

} // namespace cq
