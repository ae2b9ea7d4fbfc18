#pragma once
// The Cleaner: searching the start folder for unwanted files by name masks,
// listing them in the album table's Cleaner layout, and deleting the ticked
// ones (to the trash or for good), with the Scan and Execute commands of
// Cleaner mode and the edits of its two mask lists.

#include "core/RowRules.h"

#include <QString>
#include <QStringList>

namespace cq {

class AlbumTable;
class Frontend;
class OperationState;
struct ChoiceList;
struct FoundEntry;
struct SettingsModel;

struct CleanerOptions
{
    QStringList findMasks;  // names to find
    QStringList keepMasks;  // names never to find, applied with andExcluded
    bool andExcluded = true;
    bool findBlankFolders = true; // remove emptied folders after deleting
    bool delToRecycle = true;     // delete into the trash
    bool sizeInBytes = true;      // Size as a plain byte count
};

CleanerOptions CleanerOptionsFrom(const SettingsModel &settings);

// Statuses and status colours written by the deletion: core/RowRules.h.

// The icon of a row whose file is gone ("Deleted", "Not Found"), in place of
// the file icon.
inline constexpr int kCleanerGoneIcon = 3;

// Fills one Cleaner row with a found file: ticked, File with the file icon,
// Type, Size, Attributes, Date, empty Status, Path with its trailing separator.
void FillCleanerRow(AlbumTable &table, int row, const FoundEntry &file, bool sizeInBytes);

// Sets the table up in Cleaner mode and fills it with every file found under
// startFolder (a native path), sorted by Type. Returns the number of files
// found; -1 when the find list is empty (the table is left as it was).
int SearchGarbageFiles(const QString &startFolder, const CleanerOptions &options,
                       AlbumTable &table, OperationState &state, Frontend &frontend);

// Deletes the file of every ticked row and writes its status; then, with
// findBlankFolders, removes every empty folder under startFolder (the start
// folder included). false when the stop request ended it.
bool DeleteCheckedFiles(const QString &startFolder, const CleanerOptions &options,
                        AlbumTable &table, OperationState &state, Frontend &frontend);

// The Scan command in Cleaner mode (the window has checked that the start
// folder exists): asks before replacing found files, then searches.
// Returns the number of files found, -1 when nothing was searched.
int CleanerScanCommand(const QString &startFolder, const CleanerOptions &options,
                       AlbumTable &table, OperationState &state, Frontend &frontend);

enum class CleanerExecuteResult {
    Declined, // a question was answered No, or there was nothing to delete
    Refused,  // the start folder lies on a CD volume
    Stopped,  // the stop request ended the deletion
    Done,     // ran to its end; "Чистка завершена!" was shown
};

// The Execute command in Cleaner mode: offers a search when nothing was
// found yet, asks for confirmation, refuses on a CD volume, deletes.
CleanerExecuteResult CleanerExecuteCommand(const QString &startFolder,
                                           const CleanerOptions &options, AlbumTable &table,
                                           OperationState &state, Frontend &frontend);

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
