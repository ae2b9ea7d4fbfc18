#pragma once
// What the new-name editor does to the album table (Renamer layout), and the
// row rules it shares with the tag value editor: moving to the next or
// previous row over separators, writing a field into a row or into every row
// of an album, and numbering an album's tracks. The dialogs only collect the
// user's input and call these.

#include "core/RowRules.h"
#include "core/TableLayout.h"
#include "naming/NameTemplate.h"

#include <QString>

#include <functional>

namespace cq {

class AlbumTable;
class Frontend;

// The fields the editors write. Genre exists in the Tagger layout only.
enum class EditField { Artist, Album, Year, Number, Title, Genre };

// The field's column in the layout, -1 when the layout has none.
int EditFieldColumn(TableMode mode, EditField field);

// --- moving between rows (both editors) ---

struct EditNavigation
{
    bool nextEnabled = false;
    bool previousEnabled = false;
};

// On the last row "next" is off, on row 1 "previous" is off.
EditNavigation NavigationAt(const AlbumTable &table, int row);

// The row "next" (step 1) or "previous" (step -1) leads to: one row on, and
// one more when that one is a separator row. At the end it stays on row.
int SteppedEditRow(const AlbumTable &table, int row, int step);

// Moves by step and selects the columns firstColumn..lastColumn of the row
// reached; returns that row (row itself at either end, the selection kept).
int MoveEditRow(AlbumTable &table, int row, int step, int firstColumn, int lastColumn);

// --- album-wide writes (both editors) ---

// Writes text into column of every row of row's album, the album row
// included, after expanding the album; each written row is passed to
// afterRow. false (and nothing written) when row belongs to no album.
bool WriteColumnToAlbum(AlbumTable &table, int row, int column, const QString &text,
                        const std::function<void(int)> &afterRow = {});

// The track rows of row's album, in table order, get "01", "02" ... in
// column; the album row keeps its number. false when row has no album.
bool NumberAlbumTracks(AlbumTable &table, int row, int column,
                       const std::function<void(int)> &afterRow = {});

// --- the new-name editor (Renamer layout) ---

// The settings-panel values the recomputation of a row needs.
struct NameEditOptions
{
    NameOptions name;      // normaliser options, upper-case values, replacement table
    QString albumTemplate; // the current text of the album template box
};

// Rebuilds the New name cell and the status of a row from its cells: a row
// whose Type cell is empty as an album folder (fields may hold a backslash,
// which makes a sub-folder), any other as a file. The field cells keep what
// was written into them. Returns the new name.
QString RecomputeNameRow(AlbumTable &table, int row, const NameEditOptions &options);

// ">": the text with blanks trimmed at both ends into the row's field cell,
// then the row is recomputed.
void WriteNameField(AlbumTable &table, int row, EditField field, const QString &text,
                    const NameEditOptions &options);
// ">>": the same for every row of the album. false when there is no album.
bool WriteNameFieldToAlbum(AlbumTable &table, int row, EditField field, const QString &text,
                           const NameEditOptions &options);
// "№": numbers the album's tracks and recomputes them. false without album.
bool NumberNameAlbum(AlbumTable &table, int row, const NameEditOptions &options);

QString FolderNameCharsMessage(); // "Символы / : * ? \" < > | недопустимы в имени папки!"
QString FileNameCharsMessage(); // "Символы / : \\ * ? \" < > | запрещены в имени файла!"

struct TypedNameResult
{
    bool applied = false; // the table took the name
    QString field;        // what the new-name field shows afterwards
};

// "OK": a typed name without forbidden characters goes (trimmed) into the
// New name cell and sets the status. Otherwise the message is shown, the
// table is left alone and the field is cleaned: forbidden characters become
// "_" for an album row and are removed for a file row.
TypedNameResult ApplyTypedName(AlbumTable &table, int row, bool albumRow, const QString &typed,
                               Frontend &frontend);

} // namespace cq
