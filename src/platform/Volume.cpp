#include "platform/Volume.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_WIN
#include <windows.h>
#elif defined(__linux__)
#include <sys/vfs.h>
#endif

namespace cq {

namespace {

// mountinfo escapes blanks, tabs, newlines and backslashes as \ooo.
QString Unescape(const QByteArray &field)
{
    QByteArray out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        const char c = field[i];
        if (c == '\\' && i + 3 < field.size()) {
            const QByteArray oct = field.mid(i + 1, 3);
            bool ok = oct.size() == 3;
            for (char d : oct)
                ok = ok && d >= '0' && d <= '7';
            if (ok) {
                out.append(char(oct.toInt(nullptr, 8)));
                i += 3;
                continue;
            }
        }
        out.append(c);
    }
    return QFile::decodeName(out);
}

bool IsUnder(const QString &path, const QString &mountPoint)
{
    if (mountPoint == QLatin1String("/"))
        return path.startsWith(QLatin1Char('/'));
    return path == mountPoint
        || (path.startsWith(mountPoint) && path.at(mountPoint.size()) == QLatin1Char('/'));
}

// The path itself when it exists, else its nearest existing parent; resolved.
QString ResolveExisting(const QString &nativePath)
{
    QString p = QDir::cleanPath(
        QDir::fromNativeSeparators(QFileInfo(nativePath).absoluteFilePath()));
    while (!p.isEmpty()) {
        const QFileInfo info(p);
        if (info.exists())
            return info.canonicalFilePath();
        const QString parent = info.path();
        if (parent == p)
            break;
        p = parent;
    }
    return QString();
}

} // namespace

QList<MountEntry> ParseMountInfo(const QByteArray &text)
{
    QList<MountEntry> out;
    for (const QByteArray &line : text.split('\n')) {
        // id parent major:minor root mount-point options [optional...] - type source super
        const QList<QByteArray> f = line.split(' ');
        const qsizetype dash = f.indexOf("-");
        if (f.size() < 5 || dash < 6 || dash + 1 >= f.size())
            continue;
        MountEntry e;
        e.mountPoint = Unescape(f[4]);
        e.fsType = Unescape(f[dash + 1]);
        const QList<QByteArray> dev = f[2].split(':');
        if (dev.size() == 2)
            e.device = (dev[0].toULongLong() << 32) | dev[1].toULongLong();
        if (!e.mountPoint.startsWith(QLatin1Char('/')) || e.fsType.isEmpty())
            continue;
        out.append(e);
    }
    return out;
}

const MountEntry *FindMount(const QList<MountEntry> &mounts, const QString &resolvedPath)
{
    const MountEntry *best = nullptr;
    for (const MountEntry &e : mounts) {
        if (!IsUnder(resolvedPath, e.mountPoint))
            continue;
        if (!best || e.mountPoint.size() >= best->mountPoint.size())
            best = &e;
    }
    return best;
}

#ifdef Q_OS_WIN

bool MountOf(const QString &nativePath, MountEntry *entry)
{
    wchar_t root[MAX_PATH + 1];
    if (!::GetVolumePathNameW(reinterpret_cast<const wchar_t *>(nativePath.utf16()), root,
                              MAX_PATH))
        return false;
    wchar_t fs[MAX_PATH + 1];
    if (!::GetVolumeInformationW(root, nullptr, 0, nullptr, nullptr, nullptr, fs, MAX_PATH))
        return false;
    if (entry) {
        entry->mountPoint = QString::fromWCharArray(root);
        entry->fsType = QString::fromWCharArray(fs).toLower();
    }
    return true;
}

bool IsCdVolume(const QString &nativePath)
{
    MountEntry e;
    return MountOf(nativePath, &e)
        && (e.fsType == QLatin1String("cdfs") || e.fsType == QLatin1String("udf"));
}

#else

bool MountOf(const QString &nativePath, MountEntry *entry)
{
    if (nativePath.isEmpty())
        return false;
    const QString resolved = ResolveExisting(nativePath);
    if (resolved.isEmpty())
        return false;
    QFile file(QStringLiteral("/proc/self/mountinfo"));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QList<MountEntry> mounts = ParseMountInfo(file.readAll());
    const MountEntry *m = FindMount(mounts, resolved);
    if (!m)
        return false;
    if (entry)
        *entry = *m;
    return true;
}

bool IsCdVolume(const QString &nativePath)
{
    MountEntry e;
    if (MountOf(nativePath, &e))
        return e.fsType == QLatin1String("iso9660") || e.fsType == QLatin1String("udf");
#ifdef __linux__
    // Without a readable mount table ask the file system itself.
    const QString resolved = ResolveExisting(nativePath);
    struct statfs fs;
    if (!resolved.isEmpty() && ::statfs(QFile::encodeName(resolved).constData(), &fs) == 0)
        return fs.f_type == 0x9660 || fs.f_type == 0x15013346;
#endif
    return false;
}

#endif

} // namespace cq
