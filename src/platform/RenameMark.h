#pragma once
// The marks the rename executor leaves on what it is moving, kept as extended
// attributes, so that a run killed half way is finished by the next one and
// nothing of the user's is ever taken for a leftover of ours.
//
// A file carries a mark while it passes through its "~" temporary name: the
// temporary name and the name it came from. A run killed between the two
// renames leaves a marked file behind, and only marked files are ever taken
// for our own temporaries: a file of the user's whose name merely begins with
// "~" carries no mark.
//
// A staging folder carries a mark from the moment after the run made it until
// it is removed (the mark goes with the folder): a folder of the user's that
// merely has the staging folder's name carries none.
//
// Where the file system keeps no extended attributes (and on Windows, and
// on symbolic links, which take no user attributes), nothing is marked:
// the Set functions return false and no mark is ever found.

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

// Marks the real folder at nativePath (never through a link; beneath the
// run's anchor when one is installed) as a staging folder of ours. false when
// the mark could not be kept.
bool SetStagingMark(const QString &nativePath);

// The real folder at nativePath carries the staging mark.
bool HasStagingMark(const QString &nativePath);

} // namespace cq
