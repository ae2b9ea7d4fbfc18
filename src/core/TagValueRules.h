#pragma once
// What the tag value editor does to the album table (Tagger layout). It
// writes cells only: no status, no check box and no recomputation.

#include "core/NameEditRules.h"

#include <QString>

namespace cq {

class AlbumTable;

// The editor's fields as typed.
struct TagFieldValues
{
    QString artist, album, year, number, title, genre;
};

// ">": the text with blanks trimmed at both ends into the row's field cell.
// The genre is written only when it is not empty after trimming.
void WriteTagField(AlbumTable &table, int row, EditField field, const QString &text);
// "ОК": Artist, Album, Year, Number, Title and Genre, in this order, each as
// its ">" button writes it.
void WriteTagFields(AlbumTable &table, int row, const TagFieldValues &values);
// ">>": the trimmed text into that cell of every row of the album, the album
// row included; an empty genre empties the album's genres. false without album.
bool WriteTagFieldToAlbum(AlbumTable &table, int row, EditField field, const QString &text);
// "№": the album's track rows numbered "01", "02" ... false without album.
bool NumberTagAlbum(AlbumTable &table, int row);

} // namespace cq
