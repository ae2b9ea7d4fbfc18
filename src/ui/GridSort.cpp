/*
 * Sorts a table's rows by copying each row out whole and stable-sorting the copies by one column's
 * text. Each copy holds the texts and backgrounds of every column, plus the check box, the icon
 * and the icon's column. The sorted rows are then written back between BeginUpdate and EndUpdate.
 * CompareCellTexts sets the order: by value when both cells parse as numbers, otherwise case-blind
 * through CompareCI.
 */
#include "ui/GridSort.h"

#include "naming/StringUtils.h"

#include <algorithm>
#include <vector>

namespace cq {

namespace {

// A snapshot of one row. Absent and -1 are only the defaults before the row is read.
struct RowCopy
{
    QStringList texts;
    std::vector<CellColor> colors;
    CheckBox check = CheckBox::Absent;
    int icon = -1;
    int iconColumn = -1;
};

bool AsNumber(const QString &text, double &value)
{
    bool ok = false;
    // Whitespace around the number is ignored, so " 2.5 " parses.
    value = text.trimmed().toDouble(&ok);
    return ok;
}

} // namespace

int CompareCellTexts(const QString &a, const QString &b)
{
    double x = 0, y = 0;
    // Both texts must parse for a numeric comparison. "10" against "9" gives 1 because 10 > 9.
    // "10" against "abc" falls back to comparing text.
    if (AsNumber(a, x) && AsNumber(b, y))
        return x < y ? -1 : (x > y ? 1 : 0);
    return CompareCI(a, b);
}

bool SortRowsByColumn(AlbumTable &table, int column, bool ascending)
{
    if (table.IsEmpty() || column < 0 || column >= table.ColumnCount())
        return false;
    const int last = table.LastRow();
    // If any row belongs to an album node, the sort is refused before the table is touched.
    for (int r = 1; r <= last; ++r) {
        if (table.AlbumRowOf(r) >= 0)
            return false;
    }
    std::vector<RowCopy> rows;
    rows.reserve(std::size_t(last));
    for (int r = 1; r <= last; ++r) {
        RowCopy copy;
        for (int c = 0; c < table.ColumnCount(); ++c) {
            copy.texts << table.Cell(c, r);
            copy.colors.push_back(table.Background(c, r));
        }
        copy.check = table.CheckBoxOf(r);
        copy.icon = table.Icon(r);
        copy.iconColumn = table.IconColumn(r);
        rows.push_back(std::move(copy));
    }
    std::stable_sort(rows.begin(), rows.end(), [&](const RowCopy &a, const RowCopy &b) {
        const int order = CompareCellTexts(a.texts[column], b.texts[column]);
        // For a descending sort the comparison is flipped instead of reversing the sorted result,
        // so rows with equal keys keep their old order in both directions.
        return ascending ? order < 0 : order > 0;
    });
    table.BeginUpdate();
    for (int r = 1; r <= last; ++r) {
        const RowCopy &copy = rows[std::size_t(r - 1)];
        for (int c = 0; c < table.ColumnCount(); ++c) {
            table.SetCell(c, r, copy.texts[c]);
            table.SetBackground(c, r, copy.colors[std::size_t(c)]);
        }
        // A check box is added at the new position only when the moved row had one.
        if (copy.check != CheckBox::Absent)
            table.AddCheckBox(r, copy.check == CheckBox::On);
        // An icon column below zero is raised to 0 before SetIcon.
        table.SetIcon(std::max(copy.iconColumn, 0), r, copy.icon);
    }
    table.EndUpdate();
    return true;
}

} // namespace cq
