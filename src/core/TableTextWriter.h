#pragma once
// The album table as tab-separated text, one line per row: cells joined by a
// tab, each escaped as EscapedTsvField does (tabs, line breaks, backslashes
// and other control characters inside a cell), lines ended by "\n". The
// batch front prints tables with it.

#include <QString>

class QIODevice;

namespace cq {

class AlbumTable;

// A cell's text made safe for one TSV field: EscapedTsvField.
QString TsvField(const QString &text);
// One row without its line end.
QString TsvLine(const AlbumTable &table, int row);
// Rows first..last (clamped to the table), each ended by "\n", as UTF-8.
// Returns false when the device refused the write.
bool WriteTsv(const AlbumTable &table, QIODevice &out, int firstRow, int lastRow);
inline bool WriteTsv(const AlbumTable &table, QIODevice &out)
{
    return WriteTsv(table, out, 0, 1 << 30);
}

} // namespace cq
