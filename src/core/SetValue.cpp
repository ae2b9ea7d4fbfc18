#include "core/SetValue.h"

#include "core/AlbumTable.h"
#include "core/NameEditRules.h"
#include "naming/NameTemplate.h"
#include "naming/StringUtils.h"

namespace cq {

namespace {

// Writes value into the selected cells of columns first..last of the row;
// true when the selection covers one of them.
bool WriteSelectedFields(AlbumTable &table, int row, const CellRect &sel, int first, int last,
                         const QString &value)
{
    bool any = false;
    for (int column = qMax(sel.left, first); column <= qMin(sel.right, last); ++column) {
        table.SetCell(column, row, value);
        any = true;
    }
    return any;
}

void RebuildNameAsItStands(AlbumTable &table, int row)
{
    const auto cell = [&](int column) { return table.Cell(column, row); };
    const QString mask = cell(RenamerCol::Mask);
    const QString name = cell(RenamerCol::Type).isEmpty()
        ? BuildAlbumName(cell(RenamerCol::Artist), cell(RenamerCol::Album), cell(RenamerCol::Year),
                         mask)
        : BuildTrackName(cell(RenamerCol::Artist), cell(RenamerCol::Album), cell(RenamerCol::Year),
                         cell(RenamerCol::Number), cell(RenamerCol::Title), mask);
    table.SetCell(RenamerCol::NewName, row, name);
    SetNameStatusFromCells(table, row);
}

} // namespace

int SetValueInTable(AlbumTable &table, const QString &typed)
{
    if (table.IsEmpty() || table.Mode() == TableMode::Cleaner)
        return 0;
    const QString value = TrimChar(typed, QLatin1Char(' '));
    const CellRect sel = table.Selection();
    const bool renamer = table.Mode() == TableMode::Renamer;
    const int first = renamer ? int(RenamerCol::Number) : int(TaggerCol::Number);
    const int last = renamer ? int(RenamerCol::Album) : int(TaggerCol::Genre);
    int changed = 0;
    for (int row = qMax(sel.top, 1); row <= sel.bottom; ++row) {
        const RowKind kind = table.RowKindOf(row);
        if (kind == RowKind::Separator
            || (renamer && kind != RowKind::Album && kind != RowKind::Track))
            continue;
        if (!WriteSelectedFields(table, row, sel, first, last, value))
            continue;
        // Only a row whose fields changed gets a new name: a selection over
        // other columns leaves the names the scan or the user made.
        if (renamer)
            RebuildNameAsItStands(table, row);
        ++changed;
    }
    return changed;
}

} // namespace cq
