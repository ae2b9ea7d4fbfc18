/*
 * Marks table rows with the status a run would give them, without touching any file, and counts
 * them in an Outcome. Plan counts a row as done and Refuse counts it as refused; each Mark
 * function walks the checked rows from row 1 and picks one of the two. For renames, the leftovers
 * of an interrupted run are found and costed first, because the real run finishes them before its
 * passes. AlbumRefusal repeats the executor's checks for an album row in the same order, so the
 * first check that fails gives the status.
 */
#include "fileops/PlannedChanges.h"

#include "core/AlbumTable.h"
#include "core/RowRules.h"
#include "fileops/FolderMerge.h"
#include "fileops/InterruptedRename.h"
#include "fileops/RenameExecutor.h"
#include "fileops/TaggerExecute.h"
#include "naming/NameTemplate.h"
#include "naming/StringUtils.h"
#include "platform/FolderListing.h"

#include <QDir>
#include <QFileInfo>

namespace cq {

namespace {

void Plan(AlbumTable &table, int row, const QString &status, CellColor color, Outcome &outcome)
{
    SetRowStatus(table, row, status, color);
    ++outcome.done;
}

void Refuse(AlbumTable &table, int row, const QString &status, CellColor color, Outcome &outcome)
{
    SetRowStatus(table, row, status, color);
    ++outcome.refused;
}

// The refusal the executor meets for an album row before it moves anything;
// empty when it would move the album. The leftovers of ours are gone by then
// (or still ours): a staging folder there now that is not ours is the
// user's, and the run does not stage into it.
QString AlbumRefusal(const AlbumTable &table, int row, OurStagingFolders &ours)
{
    const QString path = table.Cell(RenamerCol::Path, row);
    if (IsSymbolicLink(QDir::toNativeSeparators(QDir::cleanPath(QDir::fromNativeSeparators(path)))))
        return RenameStatusMoveFailed();
    if (AlbumBaseFolder(path, table.Cell(RenamerCol::CurrentName, row)).isEmpty())
        return RenameStatusPathFailed();
    const QString newName = TrimBlanks(table.Cell(RenamerCol::NewName, row));
    if (newName.isEmpty())
        return RenameStatusMoveFailed();
    QStringList levels;
    if (!SplitAlbumLevels(newName, &levels))
        return RenameStatusPathFailed();
    if (NameContent(newName, table.Cell(RenamerCol::Mask, row)).isEmpty())
        return RenameStatusRefused();
    const QString staging = AlbumBaseFolder(path, table.Cell(RenamerCol::CurrentName, row))
        + StagingFolderName();
    // Staging into a folder of the user's that only bears the staging name is refused; one of
    // ours, marked or journalled, is allowed.
    if (PathExists(staging) && !ours.Contains(staging))
        return RenameStatusPathFailed();
    return QString();
}

// The row's file or folder is gone when the passes reach it: finishing the
// leftovers took it to its place (counted with them).
bool MovedBeforeThePasses(const QString &path, const InterruptedRenameLeftovers &leftovers)
{
    // Temporaries match by exact string, while a staging folder matches itself or any path below
    // it.
    if (leftovers.temporaries.contains(path))
        return true;
    for (const QString &staging : leftovers.stagingFolders)
        if (IsSameOrInside(path, staging))
            return true;
    return false;
}

} // namespace

Outcome MarkPlannedRenames(AlbumTable &table, const QString &startFolder)
{
    Outcome outcome;
    InterruptedRenameLeftovers leftovers;
    if (!startFolder.isEmpty()) {
        leftovers = FindInterruptedRename(startFolder);
        const InterruptedRenamePlan finishing = PlanInterruptedRename(leftovers);
        // Finishing moves count as done and temporaries that would stay count as failed, before
        // any row is looked at.
        outcome.done += finishing.moves;
        outcome.failed += int(finishing.filesLeft.size());
    }
    // One instance serves all rows, so the journals are read at most once for the whole table.
    OurStagingFolders ours;
    for (int row = 1; row < table.RowCount(); ++row) {
        if (!table.IsChecked(row))
            continue;
        const RowKind kind = table.RowKindOf(row);
        const QString path = table.Cell(RenamerCol::Path, row);
        if (!leftovers.IsEmpty() && MovedBeforeThePasses(path, leftovers))
            continue;
        QString refusal;
        if (kind == RowKind::Track || kind == RowKind::File) {
            // A file row whose path is gone, or is now a folder, gets no status and no count.
            if (!PathExists(path) || IsRealFolder(path))
                continue;
            if (NameContent(table.Cell(RenamerCol::NewName, row), table.Cell(RenamerCol::Mask, row))
                    .isEmpty())
                refusal = RenameStatusRefused();
        } else if (table.IsAlbumRow(row) && !table.IsRowHidden(row)) {
            if (!QFileInfo(path).isDir())
                continue;
            refusal = AlbumRefusal(table, row, ours);
        } else {
            continue;
        }
        if (refusal.isEmpty())
            Plan(table, row, RenameStatusRenamed(), RenameColors::Renamed, outcome);
        else
            Refuse(table, row, refusal, RenameColors::Failed, outcome);
    }
    return outcome;
}

Outcome MarkPlannedTagWrites(AlbumTable &table, const TaggerWriteOptions &options)
{
    Outcome outcome;
    for (int row = 1; row <= table.LastRow(); ++row) {
        const QString path = table.Cell(TaggerCol::Path, row);
        // Album rows, missing files and types that the options skip are left unmarked and
        // uncounted.
        if (!table.IsChecked(row) || table.IsAlbumRow(row) || path.isEmpty()
            || !QFileInfo::exists(path) || SkippedForType(path, options))
            continue;
        Plan(table, row, TaggerStatusTagged(), TaggerColors::Tagged, outcome);
    }
    return outcome;
}

Outcome MarkPlannedDeletions(AlbumTable &table)
{
    Outcome outcome;
    for (int row = 1; row <= table.LastRow(); ++row) {
        if (!table.IsChecked(row))
            continue;
        const QString folder = table.Cell(CleanerCol::Path, row);
        const QString path = folder + table.Cell(CleanerCol::File, row);
        // Both branches count as done with the same colour; a missing file, an empty folder cell
        // or a path that is a folder changes only the status text. The path is the two cells
        // joined as they stand, with no separator added.
        if (folder.isEmpty() || !PathExists(path) || IsRealFolder(path))
            Plan(table, row, CleanerStatusNotFound(), CleanerColors::Gone, outcome);
        else
            Plan(table, row, CleanerStatusDeleted(), CleanerColors::Gone, outcome);
    }
    return outcome;
}

} // namespace cq
