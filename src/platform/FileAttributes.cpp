/*
 * Reads and changes attributes, entry status, modification times and permission bits, with one
 * implementation for Windows and one for POSIX. On Windows the attributes are the system's own
 * flags, and there are no permission bits. On POSIX they are derived from lstat, and every mode
 * change goes through ChangeMode, which opens the entry beneath the anchor with ChangePath and
 * journals the change first, marking it done only on success.
 */
#include "platform/FileAttributes.h"

#include "platform/HardLinks.h"

#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_WIN
#include "platform/FolderListing.h"

#include <QDateTime>
#include <windows.h>
#else
#include "platform/ChangeJournal.h"
#include "platform/TreeAnchor.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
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
    // A null pointer is allowed, which makes the call a plain existence check.
    if (attributes)
        *attributes = r;
    return true;
}

bool ResetToArchiveOnly(const QString &nativePath)
{
    // Sets exactly the archive flag, so read-only, hidden and system are all cleared at once.
    return ::SetFileAttributesW(reinterpret_cast<const wchar_t *>(nativePath.utf16()),
                                FILE_ATTRIBUTE_ARCHIVE);
}

bool SetReadOnly(const QString &nativePath, bool readOnly)
{
    const auto *p = reinterpret_cast<const wchar_t *>(nativePath.utf16());
    const DWORD a = ::GetFileAttributesW(p);
    if (a == INVALID_FILE_ATTRIBUTES)
        return false;
    return ::SetFileAttributesW(
        p, readOnly ? (a | FILE_ATTRIBUTE_READONLY) : (a & ~DWORD(FILE_ATTRIBUTE_READONLY)));
}

bool ReadEntryStatus(const QString &nativePath, EntryStatus *status)
{
    if (!PathExists(nativePath))
        return false;
    const QFileInfo info(nativePath);
    EntryStatus r;
    // The link test comes first because QFileInfo::isDir follows a link to a folder.
    r.kind = IsSymbolicLink(nativePath) ? EntryStatus::Link
        : info.isDir()                  ? EntryStatus::Folder
                                        : EntryStatus::File;
    r.size = r.kind == EntryStatus::Folder ? 0 : info.size();
    // Qt gives milliseconds, so 1500 ms becomes 1,500,000,000 ns; mode stays 0 because Windows has
    // no permission bits.
    r.modifiedNs = info.lastModified().toMSecsSinceEpoch() * 1000000;
    if (status)
        *status = r;
    return true;
}

bool SetModificationTime(const QString &nativePath, qint64 modifiedNs)
{
    QFile f(nativePath);
    return f.open(QIODevice::ReadWrite | QIODevice::ExistingOnly)
        && f.setFileTime(QDateTime::fromMSecsSinceEpoch(modifiedNs / 1000000),
                         QFileDevice::FileModificationTime);
}

bool SetPermissionBits(const QString &nativePath, unsigned mode)
{
    Q_UNUSED(nativePath);
    Q_UNUSED(mode);
    return false;
}

bool SetModeOfNew(const QString &nativePath, unsigned mode)
{
    return SetPermissionBits(nativePath, mode);
}

#else

bool ReadEntryStatus(const QString &nativePath, EntryStatus *status)
{
    struct stat st;
    if (nativePath.isEmpty() || ::lstat(QFile::encodeName(nativePath).constData(), &st) != 0)
        return false;
    EntryStatus r;
    r.kind = S_ISDIR(st.st_mode) ? EntryStatus::Folder
        : S_ISLNK(st.st_mode)    ? EntryStatus::Link
                                 : EntryStatus::File;
    r.size = qint64(st.st_size);
    r.modifiedNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    // 07777 keeps the permission bits with setuid, setgid and sticky and drops the type: st_mode
    // 0100644 gives 0644.
    r.mode = st.st_mode & 07777;
    if (status)
        *status = r;
    return true;
}

bool SetModificationTime(const QString &nativePath, qint64 modifiedNs)
{
    const ChangePath at(nativePath);
    if (!at.Ok())
        return false;
    // The first entry, UTIME_OMIT, leaves the access time alone; 2,500,000,000 ns splits into 2 s
    // and 500,000,000 ns.
    const struct timespec times[2] = {
        {0, UTIME_OMIT}, {time_t(modifiedNs / 1000000000), long(modifiedNs % 1000000000)}};
    return ::utimensat(at.Dir(), at.Name(), times, AT_SYMLINK_NOFOLLOW) == 0;
}

bool SetModeOfNew(const QString &nativePath, unsigned mode)
{
    const ChangePath at(nativePath);
    return at.Ok() && ::fchmodat(at.Dir(), at.Name(), mode_t(mode), 0) == 0;
}

bool ReadFileAttributes(const QString &nativePath, FileAttributes *attributes)
{
    EntryStatus st;
    if (!ReadEntryStatus(nativePath, &st))
        return false;
    FileAttributes r;
    r.folder = st.kind == EntryStatus::Folder;
    // Only the owner's write bit counts: mode 0444 or 0464 reads as read-only, and 0644 does not.
    r.readOnly = !(st.mode & S_IWUSR);
    r.hidden = QFileInfo(nativePath).fileName().startsWith(QLatin1Char('.'));
    r.system = false;
    r.archive = !r.folder;
    if (attributes)
        *attributes = r;
    return true;
}

namespace {

// Whether this process may change the mode of a file of that owner, as
// chmod would allow it.
bool MayChangeMode(const struct stat &st)
{
    // Root or the file's owner may change its mode. Anyone else leaves EPERM in errno, which also
    // keeps ChangeMode's ENOENT fallback from running.
    if (::geteuid() == 0 || ::geteuid() == st.st_uid)
        return true;
    errno = EPERM;
    return false;
}

// Gives the entry the permission bits change(its bits) makes of its own,
// recorded in the run's journal ahead. Resolved beneath the run's anchor when
// one is installed; the entry is opened itself (never what a link leads to)
// and changed through that handle, so a name swapped for a link meanwhile
// changes nothing else. A file with other names (hard links) keeps them with
// their mode: the name gets a copy of its own with the new bits
// (HardLinks.h).
template<typename Change> bool ChangeMode(const QString &nativePath, Change change)
{
    const ChangePath at(nativePath);
    if (!at.Ok())
        return false;
    // O_PATH with O_NOFOLLOW opens the entry itself, even a link, without reading it; the later
    // steps act through this handle.
    const int fd = ::openat(at.Dir(), at.Name(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st;
    bool ok = ::fstat(fd, &st) == 0;
    if (ok && !S_ISLNK(st.st_mode)) { // a link has no permissions of its own
        const mode_t old = st.st_mode & 07777;
        // Bits outside 07777 that the change returns are dropped. An unchanged mode writes no
        // journal record and returns true.
        const mode_t mode = change(old) & 07777;
        if (mode != old) {
            JournalEntry entry = JournalEntry::ModeChanged(nativePath, old, mode);
            ok = entry.Ok();
            // Through /proc/self/fd the chmod reaches the opened entry, not whatever the name
            // points to by now.
            const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
            // A regular file with more than one link is not changed in place, since that would
            // alter every name; SplitHardLink gets the new mode instead.
            if (ok && S_ISREG(st.st_mode) && st.st_nlink > 1)
                ok = MayChangeMode(st) && SplitHardLink(nativePath, mode);
            else if (ok)
                ok = ::chmod(self.constData(), mode) == 0;
            // This runs only when the record exists and errno is ENOENT. The name is looked up
            // again and changed only if it is still no link and has a single name.
            if (!ok && entry.Ok() && errno == ENOENT) // no /proc: by name, checked once more
                ok = ::fstatat(at.Dir(), at.Name(), &st, AT_SYMLINK_NOFOLLOW) == 0
                    && !S_ISLNK(st.st_mode) && st.st_nlink == 1
                    && ::fchmodat(at.Dir(), at.Name(), mode, 0) == 0;
            if (ok)
                entry.Done();
        }
    }
    ::close(fd);
    return ok;
}

} // namespace

bool SetReadOnly(const QString &nativePath, bool readOnly)
{
    return ChangeMode(nativePath, [readOnly](mode_t mode) {
        // Read-only clears all three write bits, while writable adds only the owner's: 0664
        // becomes 0444, and 0444 becomes 0644.
        return readOnly ? (mode & ~mode_t(S_IWUSR | S_IWGRP | S_IWOTH)) : (mode | S_IWUSR);
    });
}

bool SetPermissionBits(const QString &nativePath, unsigned mode)
{
    return ChangeMode(nativePath, [mode](mode_t) { return mode_t(mode); });
}

bool ResetToArchiveOnly(const QString &nativePath)
{
    return SetReadOnly(nativePath, false);
}

#endif

bool ResetBeforeDeletion(const QString &nativePath)
{
    // A file with other names returns true without its mode being touched; otherwise the reset's
    // result decides.
    return FileHasOtherNames(nativePath) || ResetToArchiveOnly(nativePath);
}

} // namespace cq
