#pragma once
// The three column layouts of the album table: column indices by name, the
// captions, and the column-width rules. Later code addresses columns only
// through these names.

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace cq {

enum class TableMode { Renamer, Tagger, Cleaner };

// Columns 0 and 1 are fixed in every layout.
inline constexpr int kNodeColumn = 0;
inline constexpr int kCheckColumn = 1;
inline constexpr int kFixedColumns = 2;
inline constexpr int kFixedColumnWidth = 20;

namespace RenamerCol {
enum : int {
    Node = 0,
    Check = 1,
    CurrentName = 2,
    Type = 3,
    NewName = 4,
    Status = 5,
    Number = 6,
    Title = 7,
    Artist = 8,
    Year = 9,
    Album = 10,
    Path = 11,
    Mask = 12,
    Count = 13
};
}

namespace TaggerCol {
enum : int {
    Node = 0,
    Check = 1,
    File = 2,
    Type = 3,
    Number = 4,
    Title = 5,
    Artist = 6,
    Year = 7,
    Album = 8,
    Genre = 9,
    Status = 10,
    Path = 11,
    Count = 12
};
}

namespace CleanerCol {
enum : int {
    Node = 0,
    Check = 1,
    File = 2,
    Type = 3,
    Size = 4,
    Attributes = 5,
    Date = 6,
    Status = 7,
    Path = 8,
    Count = 9
};
}

int ColumnCount(TableMode mode);
// The captions the window shows over the columns, the program's own texts.
QStringList ColumnCaptions(TableMode mode);
// The columns' names for scripts: the header of every table the command line
// prints, one ASCII word in CamelCase a column, the same word for the same
// content in every layout (Name, Ext, Status, Path, ...). Columns 0 and 1 are
// named after what the printed table holds there: the row's Kind and its Check
// box. The Cleaner's "Путь" cell holds the file's folder, so it is Folder.
QStringList ColumnNames(TableMode mode);
// Columns every layout has, at their place in the given layout.
int PathColumn(TableMode mode);
int StatusColumn(TableMode mode);
int TypeColumn(TableMode mode);
// Current name (Renamer) or File (Tagger, Cleaner): the cell selected after a scan.
int NameColumn(TableMode mode);
// Hidden from view but holding data (the Renamer's Mask column).
bool IsColumnHiddenByLayout(TableMode mode, int column);
// Cleaner mode lets the view sort by a click on a caption.
bool IsSortableByCaption(TableMode mode);

// Hint over the two fixed cells of the header row; a click on the top-left
// one selects all cells.
inline QString SelectAllCellsHint()
{
    return QStringLiteral("Кликни, что бы выделить все ячейки");
}

// A right click on a header cell selects the whole column for these columns:
// New name (Renamer); Number, Title, Artist, Year, Album, Genre (Tagger); any
// column (Cleaner).
bool IsColumnSelectableByCaption(TableMode mode, int column);

// Width of a cell text in pixels, as the view's font measures it.
using TextWidthFn = std::function<int(const QString &text)>;

// Column widths in pixels for a layout: every non-fixed column first takes
// its widest content plus 2, then the fixed rules of the layout overwrite.
// contentWidth(column) gives the widest content of a column; it is asked only
// for the columns whose width no fixed rule sets. clientWidth is the grid's
// client width (used by the Cleaner layout).
std::vector<int> ComputeColumnWidths(TableMode mode, int clientWidth,
                                     const std::function<int(int column)> &contentWidth);

} // namespace cq
