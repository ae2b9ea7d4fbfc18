#pragma once
// Files with more than one name (hard links). A change made through one name
// to the file's bytes or mode would reach every other name, which may lie
// outside the start folder and belong to another program (a player's
// library, a download folder). So a change of such a file never touches it:
// the name is given a new file of its own beside it, renamed over the name,
// and the other names keep the old file, bytes and mode. The content helpers
// do it by writing through a temporary (AtomicFileWriter, which notes every
// name it takes from a file with other names); a mode change by splitting the
// name off first (SplitHardLink). Every split is noted, for the run to tell
// the user which of its files no longer share their bytes.

#include <QString>

class QFile;

namespace cq {

// Whether the open file has names besides the one it was opened by. Always
// false where the system has no hard links we look after (Windows).
bool HasOtherNames(const QFile &file);
// The same for the file at a path (not through a final symbolic link);
// false when it cannot be read.
bool FileHasOtherNames(const QString &nativePath);

// Gives the file nativePath names (through a symbolic link, the file it
// leads to) a file of its own: a copy of its bytes, with these permission
// bits, its modification time and, where allowed, its owner, takes the name
// in one rename, resolved beneath the run's anchor; the other names keep the
// old file. The copy changes no bytes and is kept out of the run's journal:
// the caller records what it changes with it (the mode). False, with the
// cause in *error and the name as it was, when the copy cannot be made.
bool SplitHardLink(const QString &nativePath, unsigned mode, QString *error = nullptr);

// Notes that nativePath (as the change was asked for) now names a file of
// its own, apart from the other names it shared a file with.
void NoteHardLinkSplit(const QString &nativePath);
// Whether nativePath was split off since it was last asked for; the note is
// taken with the answer. Notes are kept per path, for the whole process: a
// split made by a scan's reset of the read-only attribute is told with the
// write that follows it.
bool TakeHardLinkSplit(const QString &nativePath);
// What the user is told of a split.
QString HardLinkSplitText();

} // namespace cq
