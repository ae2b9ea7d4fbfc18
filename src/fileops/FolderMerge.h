#pragma once
// Moving everything in one folder into another without ever losing a file.
//
// Each entry goes by a no-replace rename (or, across file systems, by copy,
// verification and removal of the original). A folder that meets a folder of
// the same name at the destination is merged into it, entry by entry; a file,
// link or folder that meets an entry it cannot merge with keeps both: the
// incoming one takes the first free "Копия " name (CopyName). Symbolic links
// are moved as links and never entered. Nothing is deleted apart from source
// folders emptied by the move.

#include <QString>
#include <QList>
#include <QPair>
#include <QStringList>

namespace cq {

struct MergeReport
{
    // Native paths at the destination of the entries that took a copy name.
    QStringList keptAsCopies;
    // Native paths of the source entries that could not be moved.
    QStringList failed;
    // Every entry moved, as (old path, new path) in the order of the moves; a
    // folder renamed whole is one entry, a merged folder one per entry moved.
    QList<QPair<QString, QString>> moved;
};

// Moves every entry of source (hidden ones included) into destination, which
// is created when missing. false when neither folder exists, when source holds
// no entry or cannot be listed, when destination is source itself or lies
// inside it, when an entry anywhere below source has a name that is not valid
// UTF-8 (then nothing moves: such an entry could not follow), or when any
// entry could not be moved (the others are moved anyway). Both are native paths. report, when given, is appended to.
bool MoveFolderContents(const QString &source, const QString &destination,
                        MergeReport *report = nullptr);

// Moves the entries of report.moved back to their old paths, the last one
// first, making missing parent folders again and never replacing anything.
// false when one of them could not go back (it stays where it is).
bool UndoMoves(const MergeReport &report);

// destination is source or lies below it (by path, and by the real folders
// both names lead to when they exist).
bool IsSameOrInside(const QString &destination, const QString &source);

// Two native paths name the same folder: equal without regard to letter case
// where the file system ignores it (Windows), exactly equal elsewhere.
bool SameFolderPath(const QString &a, const QString &b);
// A key that two paths share exactly when SameFolderPath holds for them.
QString FolderPathKey(const QString &path);

} // namespace cq
