#pragma once
// The rename executor: carries out on disk the new names of the ticked rows of
// the Renamer table. Files are renamed in place through a "~" temporary name;
// album folders are moved to their new names (which may add or remove folder
// levels) through the staging folder "RENAMED ALBUMS" of their base folder,
// which is emptied back into the base folder when the base folder changes and
// at the end of the run. The run makes and marks that folder itself
// (platform/RenameMark.h) and never uses a folder of the user's that bears
// the name. Each row's outcome goes into its Status cell.
//
// Nothing here deletes a file or overwrites one: every rename refuses an
// existing target, a file that meets another of the same name while albums are
// merged keeps both (the incoming one under a free "Копия " name), links are
// moved as links, and no album is ever moved outside its base folder.

#include "core/AlbumTable.h"
#include "core/Operation.h"
#include "core/RowRules.h"
#include "fileops/CueBatchTools.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace cq {

class Frontend;
class OperationState;

// Statuses and status colours written by the executor: core/RowRules.h.

QString StagingFolderName();   // "RENAMED ALBUMS"
QString RenameOperationText(); // "Переименование папок и файлов..."

// The base folder of an album row (native, with its trailing separator): the
// Path without the trailing folder levels that its Current name (program
// notation, levels joined by "\") names. Empty when the Path does not end with
// those whole levels, or when the Current name is empty or names a level "."
// or "..": such a row cannot be placed safely.
QString AlbumBaseFolder(const QString &pathCell, const QString &currentName);

// The folder levels of a new album name: split at "\" (and at "/", which the
// file system takes for a separator as well). false when a level is empty,
// made only of dots and blanks, or holds a NUL character: such a name could
// leave the base folder or pour the album into it.
bool SplitAlbumLevels(const QString &newName, QStringList *levels);

// Moving the album of this row carries the start folder along: the album
// folder is the start folder, or the levels its Current name names reach up
// to or above it. false when the row has no base folder (AlbumBaseFolder).
bool MovesStartFolder(const QString &pathCell, const QString &currentName,
                      const QString &startFolder);

// Some folder under folder (folder itself included) other than album
// directly holds an album file (an audio file or a CUE sheet): another
// album lies there. A folder that cannot be listed counts as one that does.
// Links are never entered.
bool HoldsOtherAlbum(const QString &folder, const QString &album);
// The same answer in two steps, for a scan that asks it of many albums
// under one folder: the folders beneath folder (itself included) that hold
// an album's files, at most two of them (a folder that cannot be listed
// counts as an empty path) ...
QStringList FoldersHoldingAlbums(const QString &folder);
// ... and whether one of them is not album.
bool HoldsOtherAlbumAmong(const QStringList &albumFolders, const QString &album);

// The outcome of one file row: renames the file at path to newNameCell (the
// nine forbidden characters become "_") plus its own extension, through the
// temporary name "~" + new name + extension. Returns the status text.
QString RenameFileRow(const QString &path, const QString &newNameCell);

struct RenameRunResult
{
    bool ran = false; // false: nothing to do (no albums, or no ticked row)
    int renamedFolders = 0;
    int renamedFiles = 0;
    int keptAsCopies = 0;    // files and folders kept under "Копия " names
    bool stopped = false;    // a stop request (or error #101) ended the passes
    bool failed = false;     // error #102 ended the run; no summary
    int failedRows = 0;      // rows that got an error status
    QStringList stagingLeft; // staging folders that could not be emptied
    // Folders of the user's that bear the staging folder's name: the albums
    // of their base folders were refused (a path error), the folders left as
    // they are.
    QStringList stagingRefused;
    // Temporaries that an interrupted run had left beneath the start folder,
    // finished before this run's passes (its staging folders are emptied then
    // too, as this run's own are at its end).
    int temporariesFinished = 0;
    QStringList temporariesLeft; // temporaries whose old and new names are both taken
};

// Renames the ticked file rows, then moves the ticked album rows, writes the
// statuses and shows the summary. startFolder (native) bounds the clean-up:
// empty folders are swept only from base folders inside it. Before the
// passes, what an interrupted run left beneath startFolder is finished
// (FinishInterruptedRename); with leftovers there the run goes ahead even
// when no row is ticked.
RenameRunResult RenameCheckedRows(AlbumTable &table, const QString &startFolder,
                                  OperationState &state, Frontend &frontend);

// The Execute command in Renamer mode.
struct RenamerExecuteOptions
{
    QString startFolder;    // native; the folder of the start folder box
    bool addPrefix = false; // for the image-name correction that follows
    bool create2Cue = false;
    CdVolumeCheck isCdVolume; // empty: IsCdFileSystem
};

// NothingToDo on an empty table (the front end offers the scan); else asks
// for confirmation, refuses on a CD volume, runs RenameCheckedRows and then,
// when the last scan saw CUE sheets (the operation state's cueCount) and a
// file was renamed, the silent image-name correction. The cueCount is reset
// to 0 after a run. done counts the folders and files renamed; failed the
// rows with an error status, the temporaries and staging folders left, a run
// that error #102 ended, and a sheet the correction could not save.
Outcome RunRenamerExecute(OperationContext &context, const RenamerExecuteOptions &options);

// Offered when Execute finds an empty table (caption "Внимание!", OK /
// Cancel, the information icon); OK runs the Scan command.
QString RenamerScanFirstText();

} // namespace cq
