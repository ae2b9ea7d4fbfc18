/*
 * Writes the tag editor's values into the Tagger columns of the album table. Single fields go
 * through WriteTagField, whole album columns through WriteColumnToAlbum, and track numbers through
 * NumberAlbumTracks on the Tagger Number column.
 */
#include "core/TagValueRules.h"

#include "core/AlbumTable.h"
#include "naming/StringUtils.h"

namespace cq {

void WriteTagField(AlbumTable &table, int row, EditField field, const QString &text)
{
    const int column = EditFieldColumn(TableMode::Tagger, field);
    const QString value = TrimChar(text, QLatin1Char(' '));
    // A field with no Tagger column writes nothing. A genre that is blank after trimming leaves
    // the cell's old genre, while the other fields can be emptied this way.
    if (column < 0 || (field == EditField::Genre && value.isEmpty()))
        return;
    table.SetCell(column, row, value);
}

void WriteTagFields(AlbumTable &table, int row, const TagFieldValues &v)
{
    WriteTagField(table, row, EditField::Artist, v.artist);
    WriteTagField(table, row, EditField::Album, v.album);
    WriteTagField(table, row, EditField::Year, v.year);
    WriteTagField(table, row, EditField::Number, v.number);
    WriteTagField(table, row, EditField::Title, v.title);
    WriteTagField(table, row, EditField::Genre, v.genre);
}

bool WriteTagFieldToAlbum(AlbumTable &table, int row, EditField field, const QString &text)
{
    return WriteColumnToAlbum(table, row, EditFieldColumn(TableMode::Tagger, field),
                              TrimChar(text, QLatin1Char(' ')));
}

bool NumberTagAlbum(AlbumTable &table, int row)
{
    return NumberAlbumTracks(table, row, TaggerCol::Number);
}

} // namespace cq
