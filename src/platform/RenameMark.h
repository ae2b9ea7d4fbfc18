#pragma once
// The mark a file carries while the rename executor moves it through its "~"
// temporary name: the temporary name and the name it came from, kept as an
// extended attribute of the file. A run killed between the two renames leaves
// a marked file behind, and only marked files are ever taken for our own
// temporaries: a file of the user's whose name merely begins with "~" carries
// no mark.
//
// Where the file system keeps no extended attributes (and on Windows, and
// on symbolic links, which take no user attributes), nothing is marked:
// SetRenameMark returns false and ReadRenameMark never finds a mark.

#include <QString>

namespace cq {

struct RenameMark
{
    QString temporaryName; // the "~" name the file was given (a name, not a path)
    QString oldName;       // the name it had before
};

// Marks the file at nativePath (not following a link; beneath the run's anchor
// when one is installed, TreeAnchor.h). false when the mark
// could not be kept.
bool SetRenameMark(const QString &nativePath, const RenameMark &mark);

// The mark of the file at nativePath. false when there is none, or when what
// is recorded is no pair of plain names (empty, "." or "..", or holding a
// separator): a mark is only ever trusted to name a file beside itself.
bool ReadRenameMark(const QString &nativePath, RenameMark *mark);

// Removes the mark; a file without one is left as it is.
void ClearRenameMark(const QString &nativePath);

} // namespace cq
