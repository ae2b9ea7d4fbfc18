/*
 * Builds and applies the Renamer's new names and the edits behind the field editor.
 * RecomputeNameRow is the centre: it builds a folder name when the row's Type cell is empty and a
 * file name otherwise, stores it in New name and refreshes the row's status. The single-field
 * writer, the album-wide writer and the numbering all call it for each row they touch. Row
 * movement steps over a separator, and ApplyTypedName stores a typed name, refusing invalid or
 * blank ones.
 */
#include "core/NameEditRules.h"

#include "core/AlbumTable.h"
#include "core/Frontend.h"
#include "naming/NameEditText.h"
#include "naming/StringUtils.h"

namespace cq {

namespace {

const QString kUnderscore = QStringLiteral("_");

QString Trimmed(const QString &s)
{
    return TrimChar(s, QLatin1Char(' '));
}

QString AlbumRowName(const AlbumTable &t, int row, const NameEditOptions &options)
{
    const NameOptions &o = options.name;
    // A backslash in a field is kept: it starts a sub-folder.
    QString artist = ReplaceInvalidPathChars(t.Cell(RenamerCol::Artist, row), kUnderscore);
    QString album = ReplaceInvalidPathChars(t.Cell(RenamerCol::Album, row), kUnderscore);
    QString year = ReplaceInvalidPathChars(t.Cell(RenamerCol::Year, row), kUnderscore);
    artist = o.UpCased(NormalizeText(artist, o.normaliser));
    album = o.UpCased(NormalizeText(album, o.normaliser));
    year = NormalizeYear(year);
    const QString name = BuildAlbumName(artist, album, year, options.albumTemplate);
    return TrimBlanks(o.Replaced(name));
}

QString TrackRowName(const AlbumTable &t, int row, const NameEditOptions &options)
{
    const NameOptions &o = options.name;
    // Track fields go through the name rule rather than the path rule used by AlbumRowName.
    const auto field = [&](int column) {
        return ReplaceInvalidNameChars(t.Cell(column, row), kUnderscore);
    };
    const QString artist = o.UpCased(NormalizeText(field(RenamerCol::Artist), o.normaliser));
    const QString album = o.UpCased(NormalizeText(field(RenamerCol::Album), o.normaliser));
    const QString title = o.UpCased(NormalizeText(field(RenamerCol::Title), o.normaliser));
    // Year and number are only cleaned of invalid characters; they are not normalised or cased.
    QString name = BuildTrackName(artist, album, field(RenamerCol::Year), field(RenamerCol::Number),
                                  title, t.Cell(RenamerCol::Mask, row));
    name = o.Replaced(name);
    // An empty number or artist leaves no separator in front of the title.
    for (const char c : {' ', '_', '-', ' '})
        name = TrimCharLeft(name, QLatin1Char(c));
    // The trims run in the listed order, so a name starting " - Title" loses the blank, then the
    // dash, then the next blank, and becomes "Title". The case rule runs again after Replaced, so
    // text brought in by the replacements is cased too.
    return TrimBlanks(o.UpCased(name));
}

} // namespace

int EditFieldColumn(TableMode mode, EditField field)
{
    if (mode == TableMode::Renamer) {
        switch (field) {
        case EditField::Artist: return RenamerCol::Artist;
        case EditField::Album: return RenamerCol::Album;
        case EditField::Year: return RenamerCol::Year;
        case EditField::Number: return RenamerCol::Number;
        case EditField::Title: return RenamerCol::Title;
        // Renamer has no genre column; the -1 makes the writers below return without writing.
        case EditField::Genre: return -1;
        }
    } else if (mode == TableMode::Tagger) {
        switch (field) {
        case EditField::Artist: return TaggerCol::Artist;
        case EditField::Album: return TaggerCol::Album;
        case EditField::Year: return TaggerCol::Year;
        case EditField::Number: return TaggerCol::Number;
        case EditField::Title: return TaggerCol::Title;
        case EditField::Genre: return TaggerCol::Genre;
        }
    }
    return -1;
}

// --- moving between rows ---

EditNavigation NavigationAt(const AlbumTable &table, int row)
{
    // The first value is true while a later row exists; the second is true while the row is past
    // row 1.
    return {row<table.LastRow(), row> 1};
}

int SteppedEditRow(const AlbumTable &table, int row, int step)
{
    const int next = row + step;
    if (next < 1 || next > table.LastRow())
        return row;
    if (table.RowKindOf(next) != RowKind::Separator)
        return next;
    // A single separator is stepped over. With a separator at row 4, row 3 stepping +1 reaches 5.
    // A step off either end of the rows leaves the row where it was.
    const int beyond = next + step;
    return beyond >= 1 && beyond <= table.LastRow() ? beyond : row;
}

int MoveEditRow(AlbumTable &table, int row, int step, int firstColumn, int lastColumn)
{
    const int reached = SteppedEditRow(table, row, step);
    // The selection moves only when the row did, and it spans firstColumn..lastColumn of the new
    // row.
    if (reached != row)
        table.SetSelection({firstColumn, reached, lastColumn, reached});
    return reached;
}

// --- album-wide writes ---

bool WriteColumnToAlbum(AlbumTable &table, int row, int column, const QString &text,
                        const std::function<void(int)> &afterRow)
{
    const int album = table.AlbumRowOf(row);
    if (album < 0 || column < 0)
        return false;
    // A collapsed album is expanded first. Then every row of its span, the album row included,
    // gets the text.
    if (table.IsCollapsed(album))
        table.ToggleAlbum(album);
    const int end = album + table.AlbumSpan(album);
    for (int r = album; r < end; ++r) {
        table.SetCell(column, r, text);
        if (afterRow)
            afterRow(r);
    }
    return true;
}

bool NumberAlbumTracks(AlbumTable &table, int row, int column,
                       const std::function<void(int)> &afterRow)
{
    const int album = table.AlbumRowOf(row);
    if (album < 0 || column < 0)
        return false;
    const int end = album + table.AlbumSpan(album);
    // Numbering starts under the album row. With the album at row 5 and a span of 4, rows 6..8 get
    // TrackNumberText(1..3).
    for (int r = album + 1; r < end; ++r) {
        table.SetCell(column, r, TrackNumberText(r - album));
        if (afterRow)
            afterRow(r);
    }
    return true;
}

// --- the new-name editor ---

QString RecomputeNameRow(AlbumTable &table, int row, const NameEditOptions &options)
{
    const bool folder = table.Cell(RenamerCol::Type, row).isEmpty();
    const QString name = folder ? AlbumRowName(table, row, options)
                                : TrackRowName(table, row, options);
    table.SetCell(RenamerCol::NewName, row, name);
    SetNameStatusFromCells(table, row);
    return name;
}

void WriteNameField(AlbumTable &table, int row, EditField field, const QString &text,
                    const NameEditOptions &options)
{
    const int column = EditFieldColumn(TableMode::Renamer, field);
    if (column < 0)
        return;
    // Only blanks at the ends of the typed text are trimmed before it is stored.
    table.SetCell(column, row, Trimmed(text));
    RecomputeNameRow(table, row, options);
}

bool WriteNameFieldToAlbum(AlbumTable &table, int row, EditField field, const QString &text,
                           const NameEditOptions &options)
{
    return WriteColumnToAlbum(table, row, EditFieldColumn(TableMode::Renamer, field), Trimmed(text),
                              [&](int r) { RecomputeNameRow(table, r, options); });
}

bool NumberNameAlbum(AlbumTable &table, int row, const NameEditOptions &options)
{
    return NumberAlbumTracks(table, row, RenamerCol::Number,
                             [&](int r) { RecomputeNameRow(table, r, options); });
}

QString FolderNameCharsMessage()
{
    return QStringLiteral("Символы / : * ? \" < > | недопустимы в имени папки!");
}

QString FileNameCharsMessage()
{
    return QStringLiteral("Символы / : \\ * ? \" < > | запрещены в имени файла!");
}

TypedNameResult ApplyTypedName(AlbumTable &table, int row, bool albumRow, const QString &typed,
                               Frontend &frontend)
{
    TypedNameResult result;
    // An invalid name shows the warning and returns the cleaned text in field with applied left
    // false; the table is not touched. Each bad character becomes '_' in a folder name and is
    // replaced by an empty string in a file name.
    if (!IsValidName(typed)) {
        frontend.Message(CaptionAttention(),
                         albumRow ? FolderNameCharsMessage() : FileNameCharsMessage(),
                         MessageIcon::Warning);
        result.field = TrimBlanks(
            ReplaceInvalidNameChars(typed, albumRow ? kUnderscore : QString()));
        return result;
    }
    result.field = TrimBlanks(typed);
    // A blank name would rename a file to its bare extension (a hidden file)
    // or pour an album folder into its parent: the table keeps its name.
    if (result.field.isEmpty())
        return result;
    table.SetCell(RenamerCol::NewName, row, result.field);
    SetNameStatusFromCells(table, row);
    result.applied = true;
    return result;
}

} // namespace cq
