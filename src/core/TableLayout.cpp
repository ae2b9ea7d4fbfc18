/*
 * Describes the table columns of the three modes: how many there are, their on-screen captions and
 * printed names, which index holds the path, status, type and name, and which columns can be
 * hidden, sorted or selected by their caption. ComputeColumnWidths puts the per-mode fixed widths
 * together with measured content widths into one width per column. The column indices come from
 * the RenamerCol, TaggerCol and CleanerCol constants, while the label lists here are written out
 * by position, so the two must be changed together.
 */
#include "core/TableLayout.h"

#include <algorithm>

namespace cq {

int ColumnCount(TableMode mode)
{
    switch (mode) {
    case TableMode::Renamer: return RenamerCol::Count;
    case TableMode::Tagger: return TaggerCol::Count;
    case TableMode::Cleaner: return CleanerCol::Count;
    }
    // Reached only for a value outside the enum; it gives an empty layout.
    return 0;
}

namespace {

// A column as the window shows it and as the printed tables name it, side by
// side so that the two never drift apart.
struct ColumnLabel
{
    QString caption;
    QString name;
};

// Entries are in column-index order: Renamer has 13, Tagger 12 and Cleaner 9.
std::vector<ColumnLabel> ColumnLabels(TableMode mode)
{
    switch (mode) {
    case TableMode::Renamer:
        return {{QStringLiteral("#"), QStringLiteral("Kind")},
                {QStringLiteral("#"), QStringLiteral("Check")},
                {QStringLiteral("Текущее имя"), QStringLiteral("Name")},
                {QStringLiteral("Тип"), QStringLiteral("Ext")},
                {QStringLiteral("Новое имя"), QStringLiteral("NewName")},
                {QStringLiteral("Статус"), QStringLiteral("Status")},
                {QStringLiteral(" #№ "), QStringLiteral("Number")},
                {QStringLiteral("Track"), QStringLiteral("Title")},
                {QStringLiteral("Artist"), QStringLiteral("Artist")},
                {QStringLiteral("Year"), QStringLiteral("Year")},
                {QStringLiteral("Album"), QStringLiteral("Album")},
                {QStringLiteral("Путь"), QStringLiteral("Path")},
                {QStringLiteral("Маска"), QStringLiteral("Mask")}};
    case TableMode::Tagger:
        return {{QStringLiteral("#"), QStringLiteral("Kind")},
                {QStringLiteral("#"), QStringLiteral("Check")},
                {QStringLiteral("Файл"), QStringLiteral("Name")},
                {QStringLiteral("Тип"), QStringLiteral("Ext")},
                {QStringLiteral(" #№ "), QStringLiteral("Number")},
                {QStringLiteral("Track"), QStringLiteral("Title")},
                {QStringLiteral("Artist"), QStringLiteral("Artist")},
                {QStringLiteral("Year"), QStringLiteral("Year")},
                {QStringLiteral("Album"), QStringLiteral("Album")},
                {QStringLiteral("Genre"), QStringLiteral("Genre")},
                {QStringLiteral("Статус"), QStringLiteral("Status")},
                {QStringLiteral("Путь"), QStringLiteral("Path")}};
    case TableMode::Cleaner:
        // The "Путь" cell holds the file's folder: Folder + Name is its path.
        return {{QStringLiteral("#"), QStringLiteral("Kind")},
                {QStringLiteral("#"), QStringLiteral("Check")},
                {QStringLiteral("Файл"), QStringLiteral("Name")},
                {QStringLiteral("Тип"), QStringLiteral("Ext")},
                {QStringLiteral("Размер"), QStringLiteral("Size")},
                {QStringLiteral("Аттр."), QStringLiteral("Attributes")},
                {QStringLiteral("Дата"), QStringLiteral("Date")},
                {QStringLiteral("Статус"), QStringLiteral("Status")},
                {QStringLiteral("Путь"), QStringLiteral("Folder")}};
    }
    return {};
}

} // namespace

// Captions and names come from the same list, so both have one entry per column in the same order.
QStringList ColumnCaptions(TableMode mode)
{
    QStringList captions;
    for (const ColumnLabel &label : ColumnLabels(mode))
        captions << label.caption;
    return captions;
}

QStringList ColumnNames(TableMode mode)
{
    QStringList names;
    for (const ColumnLabel &label : ColumnLabels(mode))
        names << label.name;
    return names;
}

int PathColumn(TableMode mode)
{
    switch (mode) {
    case TableMode::Renamer: return RenamerCol::Path;
    case TableMode::Tagger: return TaggerCol::Path;
    case TableMode::Cleaner: return CleanerCol::Path;
    }
    // -1 signals an unknown mode to callers that index with the result.
    return -1;
}

int StatusColumn(TableMode mode)
{
    switch (mode) {
    case TableMode::Renamer: return RenamerCol::Status;
    case TableMode::Tagger: return TaggerCol::Status;
    case TableMode::Cleaner: return CleanerCol::Status;
    }
    return -1;
}

int TypeColumn(TableMode)
{
    // Index 3 holds the "Тип" column in each list in ColumnLabels.
    return 3; // the same place in all three layouts
}

int NameColumn(TableMode)
{
    // Index 2 is the name column ("Текущее имя" or "Файл") in every mode.
    return 2; // Current name / File
}

bool IsColumnHiddenByLayout(TableMode mode, int column)
{
    // Only Renamer's Mask column is hidden; every column of the other modes is shown.
    return mode == TableMode::Renamer && column == RenamerCol::Mask;
}

bool IsSortableByCaption(TableMode mode)
{
    return mode == TableMode::Cleaner;
}

bool IsColumnSelectableByCaption(TableMode mode, int column)
{
    switch (mode) {
    case TableMode::Renamer: return column == RenamerCol::NewName;
    case TableMode::Tagger:
        return column == TaggerCol::Number || column == TaggerCol::Title
            || column == TaggerCol::Artist || column == TaggerCol::Year
            || column == TaggerCol::Album || column == TaggerCol::Genre;
    // In Cleaner any valid column index qualifies, and out-of-range indices do not.
    case TableMode::Cleaner: return column >= 0 && column < CleanerCol::Count;
    }
    return false;
}

namespace {

// A width that ComputeColumnWidths applies to a column in place of its measured content width.
struct FixedWidth
{
    int column;
    int width;
};

std::vector<FixedWidth> FixedWidths(TableMode mode, int clientWidth)
{
    switch (mode) {
    case TableMode::Renamer:
        return {
            {RenamerCol::Type, 50},     {RenamerCol::Status, 80}, {RenamerCol::CurrentName, 280},
            {RenamerCol::NewName, 280}, {RenamerCol::Number, 50}, {RenamerCol::Year, 50},
            {RenamerCol::Artist, 100},  {RenamerCol::Album, 100}, {RenamerCol::Title, 100}};
    case TableMode::Tagger:
        return {{TaggerCol::Type, 50},    {TaggerCol::File, 280},  {TaggerCol::Number, 50},
                {TaggerCol::Year, 50},    {TaggerCol::Status, 80}, {TaggerCol::Genre, 80},
                {TaggerCol::Artist, 100}, {TaggerCol::Album, 100}, {TaggerCol::Title, 100}};
    case TableMode::Cleaner: {
        // File and Path share what the fixed columns leave; a window too
        // narrow for that gives them no width rather than a negative one.
        const int rest = std::max(0, (clientWidth - 2 * kFixedColumnWidth - 360) / 2);
        return {{CleanerCol::Type, 40},  {CleanerCol::Size, 80},   {CleanerCol::Attributes, 80},
                {CleanerCol::Date, 80},  {CleanerCol::Status, 80}, {CleanerCol::File, rest},
                {CleanerCol::Path, rest}};
    }
    }
    return {};
}

} // namespace

std::vector<int> ComputeColumnWidths(TableMode mode, int clientWidth,
                                     const std::function<int(int column)> &contentWidth)
{
    const int count = ColumnCount(mode);
    std::vector<int> widths(count, 0);
    const std::vector<FixedWidth> fixed = FixedWidths(mode, clientWidth);
    std::vector<bool> isFixed(count, false);
    // Fixed columns are marked first so that contentWidth is never called for them.
    for (const FixedWidth &f : fixed)
        isFixed[f.column] = true;
    // Columns before kFixedColumns are skipped here because they get kFixedColumnWidth below.
    // Without a contentWidth function, every non-fixed column stays at 0.
    for (int c = kFixedColumns; c < count; ++c) {
        if (!isFixed[c] && contentWidth)
            widths[c] = contentWidth(c) + 2;
    }
    widths[kNodeColumn] = kFixedColumnWidth;
    widths[kCheckColumn] = kFixedColumnWidth;
    // Applied last, so a fixed width overrides anything set above for the same column.
    for (const FixedWidth &f : fixed)
        widths[f.column] = f.width;
    return widths;
}

} // namespace cq
