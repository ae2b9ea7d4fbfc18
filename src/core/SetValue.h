#pragma once
// Set value: one value into every selected field cell of the album table.
// In Renamer mode the changed rows get their new name rebuilt from the cells
// as they stand (no normalisation) and their status; in Tagger mode only the
// cells change.

#include <QString>

namespace cq {

class AlbumTable;

// The command's pass over the table's selection with the value as typed (it
// is trimmed of blanks here). Returns the number of rows changed. Nothing
// happens on an empty table or in Cleaner mode.
int SetValueInTable(AlbumTable &table, const QString &value);

} // namespace cq
