#pragma once
// Finding the album folders under a start folder and the files of one album.
//
// An album folder is a folder that directly holds at least one file whose name
// matches one of the masks; its file list is every matching file in it and in
// all its sub-folders. Paths are native and full, sorted case-insensitively in
// the user's collation order.
//
// The walk never enters a symbolic link to a folder: a link loop cannot hang a
// scan, and a folder linked into the tree is not an album of this tree. A link
// to a file is listed like the file. Folders that cannot be read are passed
// over, and the listing notes each one for the operation to name at its end
// (platform/UnreadablePaths.h). Entries that carry both the hidden and the
// system attribute are neither entered nor listed (POSIX has no system
// attribute, so there nothing is skipped for it). Entries whose names are not valid UTF-8
// are neither entered nor listed either; the listing notes them so that the
// run can name them (platform/UnreadableNames.h).

#include <QString>
#include <QStringList>

#include <functional>

namespace cq {

// The masks of the files an album is made of.
QString AudioMasks(); // "*.ape,*.cue,*.wav,*.flac,*.mp3,*.mpc,*.wma,*.wv,*.ogg"

// The start folder as the edit box text gives it: blanks trimmed at both ends
// and one trailing folder separator removed (a bare root keeps its separator).
QString StartFolderFromText(const QString &text);

// "*.ape,*.cue" -> {"*.ape", "*.cue"}; blanks around a mask and empty masks dropped.
QStringList SplitMasks(const QString &maskText);
// name matches one of the masks (MatchesWildcard: '*' any run of characters,
// '?' one character, letters compared through the program's case table).
bool MatchesAnyMask(const QString &name, const QStringList &masks);

// Sorts full paths case-insensitively in the user's collation order; paths the
// collation cannot tell apart keep a fixed order among themselves.
void SortPathsCollated(QStringList &paths);

// Called after every album folder found; returning false aborts the search,
// which then returns what it has found so far.
using WalkYield = std::function<bool()>;

// The album folder list. Empty when start does not exist or maskText is empty.
// Two folders whose paths differ only in letter case count as one where the
// file system ignores letter case (Windows); on a case-sensitive file system
// they are two albums.
QStringList FindAlbumFolders(const QString &start, const QString &maskText,
                             const WalkYield &yield = {});
// The album file list of one album folder, under the same conditions.
QStringList ListAlbumFiles(const QString &albumFolder, const QString &maskText);
// The entries of an album file list whose last three characters are "cue" in
// any letter case.
QStringList ListCueSheets(const QStringList &albumFiles);

} // namespace cq
