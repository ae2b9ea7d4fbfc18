/*
 * Holds the fixed status texts of each mode and the writers that put them into a row. SetRowStatus
 * looks up the Status column in the table's current layout, so one call serves the Renamer, the
 * Tagger and the Cleaner. The Renamer helpers build on SetRowStatus and also tick or clear the
 * row's box. The Tagger helpers decide from the column and the value whether a cell gets the
 * yellow mark.
 */
#include "core/RowRules.h"

#include "core/TableLayout.h"
#include "naming/StringUtils.h"

namespace cq {

const QString kVariousArtists = QStringLiteral("Various Artists");
const QString kVariousAlbum = QStringLiteral("Various Album");
const QString kMixedValue = QStringLiteral("MIX");

QString StatusNameOk()
{
    return QStringLiteral("Name -> OK");
}

QString StatusNeedRename()
{
    return QStringLiteral("Need rename!");
}

QString RenameStatusRenamed()
{
    return QStringLiteral("Renamed");
}

QString RenameStatusTempFailed()
{
    return QStringLiteral("ERROR #201!!");
}

QString RenameStatusFileExists()
{
    return QStringLiteral("File exists!");
}

QString RenameStatusFinalFailed()
{
    return QStringLiteral("ERROR #203!");
}

QString RenameStatusMoveFailed()
{
    return QStringLiteral("ERROR!");
}

QString RenameStatusPathFailed()
{
    return QStringLiteral("ERROR_2!");
}

QString RenameStatusRenamedWithCopies(int copies)
{
    // With copies = 3 this gives "Renamed (3 kept as copies)".
    return RenameStatusRenamed() + QStringLiteral(" (%1 kept as copies)").arg(copies);
}

QString TaggerStatusTagged()
{
    return QStringLiteral("Tagged!");
}

QString TaggerStatusError()
{
    return QStringLiteral("Error!");
}

QString CleanerStatusDeleted()
{
    return QStringLiteral("Deleted");
}

QString CleanerStatusNotFound()
{
    return QStringLiteral("Not Found");
}

QString CleanerStatusError()
{
    return QStringLiteral("Error");
}

void SetRowStatus(AlbumTable &table, int row, const QString &status, CellColor color)
{
    const int column = StatusColumn(table.Mode());
    table.SetCell(column, row, status);
    table.SetBackground(column, row, color);
}

void SetNameStatus(AlbumTable &table, int row, bool nameOk)
{
    SetRowStatus(table, row, nameOk ? StatusNameOk() : StatusNeedRename(),
                 nameOk ? NameStatusColors::Ok : NameStatusColors::NeedRename);
    // The box is ticked exactly when the name needs renaming, so a rename run picks up only rows
    // whose new name differs.
    table.SetChecked(row, !nameOk);
}

void SetNameStatusFromCells(AlbumTable &table, int row)
{
    // The extension is the same on both sides of the comparison.
    SetNameStatus(
        table, row,
        EqualCS(table.Cell(RenamerCol::NewName, row), table.Cell(RenamerCol::CurrentName, row)));
}

void SetRefusedStatus(AlbumTable &table, int row)
{
    // The refused text is the same "ERROR!" the executor writes on a failed move, on the Failed
    // colour, so a scan's refusal looks like the executor's.
    SetRowStatus(table, row, RenameStatusRefused(), RenameColors::Failed);
    table.SetChecked(row, false);
}

void MarkDuplicateName(AlbumTable &table, int row)
{
    // Only the New name background and the box change here; the Status cell keeps its text.
    table.SetBackground(RenamerCol::NewName, row, TableColors::Yellow);
    table.SetChecked(row, false);
}

bool IsTagValueMarked(int taggerColumn, const QString &value)
{
    // The matches are exact: Number "00" or " 0" is not marked, and a Title is marked only when it
    // is empty.
    switch (taggerColumn) {
    case TaggerCol::Artist: return value.isEmpty() || value == kVariousArtists;
    case TaggerCol::Album: return value.isEmpty() || value == kVariousAlbum;
    case TaggerCol::Year:
    case TaggerCol::Genre: return value.isEmpty() || value == kMixedValue;
    case TaggerCol::Title: return value.isEmpty();
    case TaggerCol::Number: return value.isEmpty() || value == QLatin1String("0");
    default: return false;
    }
}

void SetTagValueCell(AlbumTable &table, int taggerColumn, int row, const QString &value,
                     FineValueCell fine)
{
    table.SetCell(taggerColumn, row, value);
    // A marked value is always yellow, whatever fine says. With KeepBackground a cell marked
    // earlier stays yellow after a fine value; only ClearBackground removes the old mark.
    if (IsTagValueMarked(taggerColumn, value))
        table.SetBackground(taggerColumn, row, TableColors::Yellow);
    else if (fine == FineValueCell::ClearBackground)
        table.SetBackground(taggerColumn, row, CellColor());
}

} // namespace cq
