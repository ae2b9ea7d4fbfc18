#pragma once
// File attributes as the program shows and changes them. On POSIX systems:
// read-only = the owner lacks the write bit; hidden = the name begins with a
// dot; system is never set; every file (not a folder) counts as carrying the
// archive attribute, as files on a desktop system practically always do.
//
// A change of a file's permission bits never reaches its other names (hard
// links): the name is given a copy of its own with the new bits
// (HardLinks.h), and the other names keep the old file with its mode.

#include <QString>

namespace cq {

struct FileAttributes
{
    bool readOnly = false;
    bool hidden = false;
    bool system = false;
    bool archive = false;
    bool folder = false;
};

// false when the path does not exist (a symbolic link is judged itself, not
// the file it leads to).
bool ReadFileAttributes(const QString &nativePath, FileAttributes *attributes);

// "Archive alone": clears read-only (gives the owner the write bit back) and
// nothing else; hidden names are not renamed. false when the path is missing
// or the change is refused.
bool ResetToArchiveOnly(const QString &nativePath);
// The reset before a file is deleted. A file with other names (hard links)
// keeps its mode: a deletion takes only this name, needs no write bit here,
// and giving the name a writable copy first would send a copy to the trash.
bool ResetBeforeDeletion(const QString &nativePath);

bool SetReadOnly(const QString &nativePath, bool readOnly);

// Gives a file or folder (never a link) exactly these permission bits; false
// where the system has none.
bool SetPermissionBits(const QString &nativePath, unsigned mode);

// An entry as the system keeps it; a symbolic link is judged itself.
struct EntryStatus
{
    enum Kind { File, Folder, Link }; // anything else (a device, a pipe) counts as a file
    Kind kind = File;
    qint64 size = 0;
    qint64 modifiedNs = 0; // the modification time, nanoseconds since the epoch
    unsigned mode = 0;     // the permission bits (07777); 0 where the system has none
};
// false when the path does not exist.
bool ReadEntryStatus(const QString &nativePath, EntryStatus *status);

// Gives the entry (a link itself, never what it leads to) this modification
// time, nanoseconds since the epoch, and leaves its access time. Resolved
// beneath the run's anchor when one is installed; not a change the journal
// records: an undo gives a file back the time it had. (On Windows a plain
// Qt fallback, through links and without the anchor.)
bool SetModificationTime(const QString &nativePath, qint64 modifiedNs);

// Gives an entry the run has just made these permission bits, resolved
// beneath the run's anchor, without a record of its own: the record of its
// making covers it (a folder an undo makes again gets its old bits). false
// where the system has no permission bits.
bool SetModeOfNew(const QString &nativePath, unsigned mode);

} // namespace cq
