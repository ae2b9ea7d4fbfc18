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
// Likewise only staging folders that a run of ours made are emptied (see
// OurStagingFolders): a folder of the user's that merely bears the staging
// folder's name is never touched.

#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace cq {

class Frontend;

// Tells the staging folders that a rename run of this program made and no
// run finished from folders of the user's that bear the same name. Ours is
// a real folder that carries the staging mark (platform/RenameMark.h), or,
// for a file system that keeps no marks and for a run killed between making
// the folder and marking it, one that the run journals (RunJournal.h) show
// made by a rename run and neither removed nor moved away since. A record
// that the folder was made is trusted once its "done" line follows, or when
// it is the last line of its journal (the run was killed right there); an
// unfinished record that other records follow means the folder could not be
// made, so one there now is not ours.
class OurStagingFolders
{
public:
    // The journals are read once, the first time a folder without the mark
    // is asked about.
    bool Contains(const QString &nativePath);

private:
    std::optional<QSet<QString>> m_journalled; // keys of the real paths
};

struct InterruptedRenameLeftovers
{
    QStringList temporaries;    // native paths of our marked "~" files
    QStringList stagingFolders; // native paths of "RENAMED ALBUMS" folders
    bool IsEmpty() const { return temporaries.isEmpty() && stagingFolders.isEmpty(); }
};

// The leftovers beneath startFolder (native; the folder itself is not
// counted as a staging folder, as its base folder lies outside it): marked
// temporaries and staging folders of ours (OurStagingFolders). Links are
// never entered. keepGoing, when given, is called at each folder the walk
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
// is taken, and stays when both are; each staging folder of ours (the
// deepest first) is emptied into its base folder, never replacing anything (a
// clash keeps both, the incoming entry under a free "Копия " name), and
// removed (its mark goes with it).
InterruptedRenameOutcome FinishInterruptedRename(const QString &startFolder);

// What finishing the leftovers would change, for a dry run.
struct InterruptedRenamePlan
{
    // Renames it would make: a temporary to one of its names, an entry of a
    // staging folder into the base folder (one per entry of a folder that
    // merges with one of its name there; folders that hold nothing but
    // empty folders are removed, not moved).
    int moves = 0;
    // Temporaries that would stay, both of their names being taken.
    QStringList filesLeft;
};
InterruptedRenamePlan PlanInterruptedRename(const InterruptedRenameLeftovers &leftovers);

// The note the Renamer scan shows about leftovers: how many and where.
QString InterruptedRenameNote(const InterruptedRenameLeftovers &leftovers);

// Shows the note when there are leftovers beneath startFolder; true then.
// Pending events run while it searches.
bool ReportInterruptedRename(const QString &startFolder, Frontend &frontend);

} // namespace cq
