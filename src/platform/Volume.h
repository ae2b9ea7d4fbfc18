#pragma once
// Which volume holds a path, and of what kind.

#include <QList>
#include <QString>

namespace cq {

struct MountEntry
{
    QString mountPoint; // native, no escapes
    QString fsType;     // "ext4", "iso9660", ...
    quint64 device = 0; // major << 32 | minor
};

// The entries of a /proc/self/mountinfo text, in file order (later mounts
// shadow earlier ones at the same point). Malformed lines are skipped.
QList<MountEntry> ParseMountInfo(const QByteArray &text);

// The entry that holds the absolute, resolved path: the longest mount point
// that is the path or one of its parent folders; the last one of equal
// length. nullptr when none does.
const MountEntry *FindMount(const QList<MountEntry> &mounts, const QString &resolvedPath);

// The mount of the volume holding nativePath (or, for a path that does not
// exist, its nearest existing parent). false when it cannot be told.
bool MountOf(const QString &nativePath, MountEntry *entry);

// True when the volume holding the path is a CD/DVD file system (iso9660 or
// udf); false when that cannot be told.
bool IsCdVolume(const QString &nativePath);

} // namespace cq
