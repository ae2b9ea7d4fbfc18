#pragma once
// The Cleaner: searching the start folder for unwanted files by name masks,
// listing them in the album table's Cleaner layout, and deleting the ticked
// ones (to the trash or for good), with the Scan and Execute commands of
// Cleaner mode and the edits of its two mask lists.

#include "core/RowRules.h"

#include "core/Operation.h"

#include <QString>
#include <QStringList>

namespace cq {

class AlbumTable;
class Frontend;
class OperationState;
struct ChoiceList;
struct FoundEntry;

struct CleanerOptions
{
    QString startFolder;   // native; the folder searched and cleaned
    QStringList findMasks; // names to find
    QStringList keepMasks; // names never to find, applied with andExcluded
    bool andExcluded = true;
    bool findBlankFolders = true; // remove emptied folders after deleting
    bool delToRecycle = true;     // delete into the trash
    bool sizeInBytes = true;      // Size as a plain byte count
};

// Statuses and status colours written by the deletion: core/RowRules.h.

// The icon of a row whose file is gone ("Deleted", "Not Found"), in place of
// the file icon.
inline constexpr int kCleanerGoneIcon = 3;

// Fills one Cleaner row with a found file: ticked, File with the file icon,
// Type, Size, Attributes, Date, empty Status, Path with its trailing separator.
void FillCleanerRow(AlbumTable &table, int row, const FoundEntry &file, bool sizeInBytes);

// Sets the table up in Cleaner mode and fills it with every file found under
// options.startFolder, sorted by Type. done counts the files found (Done, or
// NothingToDo when none); Refused when the find list is empty (the table is
// left as it was); a search that could not look into every folder counts
// one failure.
Outcome SearchGarbageFiles(OperationContext &context, const CleanerOptions &options);

// Deletes the file of every ticked row and writes its status; then, with
// findBlankFolders, removes every empty folder under the start folder (the
// start folder included). done counts the files deleted, failed those that
// could not be; Stopped when the stop request ended it.
Outcome DeleteCheckedFiles(OperationContext &context, const CleanerOptions &options);

// The Scan command in Cleaner mode (the window has checked that the start
// folder exists): asks before replacing found files (Declined on No), then
// searches.
Outcome RunCleanerScan(OperationContext &context, const CleanerOptions &options);

// The Execute command in Cleaner mode: NothingToDo when nothing was found
// yet (the front end offers the search), else asks for confirmation, refuses
// on a CD volume, deletes and closes with "Чистка завершена!".
Outcome RunCleanerExecute(OperationContext &context, const CleanerOptions &options);

// Offered when Execute finds nothing to delete yet (caption "Внимание!",
// OK / Cancel): OK runs the search, and Execute goes on when it found files.
QString CleanerSearchFirstText();

// The edits of the find and keep lists (and of the arrangement's three mask
// lists, which behave the same way).
// Adds the box text (trimmed, ignored when empty); a value already in the list
// is selected and refused: the message is returned for the window to show.
QString AddListMask(ChoiceList &list, const QString &text);
// Removes the selected entry; false when nothing is selected.
bool DeleteSelectedListMask(ChoiceList &list);
// Asks "ВНИМАНИЕ!\r\nОчистить список?" and empties the list on Yes.
bool ClearListMasks(ChoiceList &list, Frontend &frontend);

} // namespace cq
