#pragma once
// What a rename run that was interrupted (killed, or the machine went down)
// leaves behind, and finishing it: files under our "~" temporary names and
// staging folders "RENAMED ALBUMS" that were never emptied into their base
// folder. A rename run finishes these first; the Renamer scan tells the user
// about them.
//
// Only temporaries that carry our rename mark (platform/RenameMark.h) are
// touched: a file of the user's whose name merely begins with "~" is never
// renamed. Where the file system keeps no marks, no temporary is found.

#include <QString>
#include <QStringList>

#include <functional>

namespace cq {

class Frontend;

struct InterruptedRenameLeftovers
{
    QStringList temporaries;    // native paths of our marked "~" files
    QStringList stagingFolders; // native paths of "RENAMED ALBUMS" folders
    bool IsEmpty() const { return temporaries.isEmpty() && stagingFolders.isEmpty(); }
};

// The leftovers beneath startFolder (native; the folder itself is not
// counted as a staging folder, as its base folder lies outside it). Links
// are never entered. keepGoing, when given, is called at each folder the walk
// meets (it lets pending events run); false ends the search with what it found.
InterruptedRenameLeftovers FindInterruptedRename(const QString &startFolder,
                                                 const std::function<bool()> &keepGoing = {});

struct InterruptedRenameOutcome
{
    // Temporaries now under the name they were headed for, or their old one.
    int filesFinished = 0;
    // Staging folders emptied into their base folder and removed.
    int stagingEmptied = 0;
    // Temporaries left as they were (both names taken, or the rename failed).
    QStringList filesLeft;
    // Staging folders that still hold something.
    QStringList stagingLeft;
    // Entries that met one of the same name in the base folder.
    QStringList keptAsCopies;
};

// Finishes the leftovers beneath startFolder: each marked temporary goes to
// its name without the "~", or back to its recorded old name when that one
// is taken, and stays when both are; each staging folder (the deepest first)
// is emptied into its base folder, never replacing anything (a clash keeps
// both, the incoming entry under a free "Копия " name), and removed.
InterruptedRenameOutcome FinishInterruptedRename(const QString &startFolder);

// The note the Renamer scan shows about leftovers: how many and where.
QString InterruptedRenameNote(const InterruptedRenameLeftovers &leftovers);

// Shows the note when there are leftovers beneath startFolder; true then.
// Pending events run while it searches.
bool ReportInterruptedRename(const QString &startFolder, Frontend &frontend);

} // namespace cq
