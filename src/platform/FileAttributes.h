#pragma once
// File attributes as the program shows and changes them. On POSIX systems:
// read-only = the owner lacks the write bit; hidden = the name begins with a
// dot; system is never set; every file (not a folder) counts as carrying the
// archive attribute, as files on a desktop system practically always do.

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

bool SetReadOnly(const QString &nativePath, bool readOnly);

#ifndef Q_OS_WIN
// Gives a file or folder (never a link) exactly these permission bits.
bool SetPermissionBits(const QString &nativePath, unsigned mode);
#endif

} // namespace cq
