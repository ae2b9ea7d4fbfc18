#pragma once
// How a row of the album table tells its state: the status texts and status
// colours of every mode, the Renamer's "name ok" status with its check box,
// the yellow mark of a colliding new name, and the Tagger's yellow marks of
// values that are missing or mixed. Scans, editors, executors and the FreeDB
// window all write rows through these, so a row reads the same whoever
// touched it last.

#include "core/AlbumTable.h"

#include <QString>

namespace cq {

// --- status texts ---

// Renamer, set by the scan and by every edit of a new name.
QString StatusNameOk();     // "Name -> OK"
QString StatusNeedRename(); // "Need rename!"

// Renamer, set by the rename executor.
QString RenameStatusRenamed();     // "Renamed"
QString RenameStatusTempFailed();  // "ERROR #201!!"
QString RenameStatusFileExists();  // "File exists!"
QString RenameStatusFinalFailed(); // "ERROR #203!"
QString RenameStatusMoveFailed();  // "ERROR!"
QString RenameStatusPathFailed();  // "ERROR_2!"
// A row that must not be carried out: a new name with nothing of its fields,
// or the start folder while other albums lie beneath it. The Renamer scan
// shows it so too and leaves the row unticked; the executor refuses it again
// when the user ticks it.
// "ERROR!"
inline QString RenameStatusRefused()
{
    return RenameStatusMoveFailed();
}
// An album that was moved while some of its files met files of the same name
// at the destination and were kept under copy names.
QString RenameStatusRenamedWithCopies(int copies); // "Renamed (N kept as copies)"

// Tagger, set by the tag writer.
QString TaggerStatusTagged(); // "Tagged!"
QString TaggerStatusError();  // "Error!"

// Cleaner, set by the deletion.
QString CleanerStatusDeleted();  // "Deleted"
QString CleanerStatusNotFound(); // "Not Found"
QString CleanerStatusError();    // "Error"

// --- status colours ---

namespace NameStatusColors {
inline constexpr CellColor Ok = TableColors::MoneyGreen;
inline constexpr CellColor NeedRename = TableColors::ToolTip;
} // namespace NameStatusColors

namespace RenameColors {
inline constexpr CellColor Renamed = CellColor::Rgb(0x4F, 0xDF, 0x5F);
inline constexpr CellColor Failed = CellColor::Rgb(0xFF, 0xC9, 0x69);
} // namespace RenameColors

namespace TaggerColors {
inline constexpr CellColor Tagged = TableColors::MoneyGreen;
inline constexpr CellColor Failed = TableColors::ToolTip;
} // namespace TaggerColors

namespace CleanerColors {
inline constexpr CellColor Gone = TableColors::MoneyGreen; // "Deleted", "Not Found"
inline constexpr CellColor Failed = CellColor::Rgb(255, 0, 0);
} // namespace CleanerColors

// --- writing statuses ---

// The Status cell of the table's layout gets status on color; the check box
// is left as it is.
void SetRowStatus(AlbumTable &table, int row, const QString &status, CellColor color);

// Renamer: "Name -> OK" with its box cleared, or "Need rename!" with its box
// set. A row without a box stays without one.
void SetNameStatus(AlbumTable &table, int row, bool nameOk);
// The same, judged by the row's own cells: the New name equals the Current
// name exactly, letter case included.
void SetNameStatusFromCells(AlbumTable &table, int row);
// Renamer: a row the executor would refuse, shown as it will end and
// unticked.
void SetRefusedStatus(AlbumTable &table, int row);

// Renamer: a new name that collides with another: a yellow New name cell and
// the box cleared.
void MarkDuplicateName(AlbumTable &table, int row);

// --- the Tagger's marks ---

// The values by which the album tag summary says that the album's files
// disagree.
extern const QString kVariousArtists; // "Various Artists", for the artist
extern const QString kVariousAlbum;   // "Various Album", for the album
extern const QString kMixedValue;     // "MIX", for the year and the genre

// A Tagger value the user still has to fill in: empty, or the summary's
// marker of disagreement in Artist, Album, Year and Genre, or "0" in Number.
// Columns other than the six value columns are never marked.
bool IsTagValueMarked(int taggerColumn, const QString &value);

// What a value cell that needs no mark shows.
enum class FineValueCell {
    KeepBackground, // the colour it had (the album row's grey, an earlier mark)
    ClearBackground // the table's own white
};

// Writes value into a Tagger value cell and marks it yellow when
// IsTagValueMarked; a fine value's background follows fine.
void SetTagValueCell(AlbumTable &table, int taggerColumn, int row, const QString &value,
                     FineValueCell fine = FineValueCell::KeepBackground);

} // namespace cq
