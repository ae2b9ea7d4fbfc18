#pragma once
// The album table as the command line prints a scan: tab-separated text with
// the kind and check state of every row, every cell from column 2 on with
// its control characters escaped, and the cell backgrounds.
//
//   Kind  Check  <caption 2> ... <caption last>  Marks
//   album 1      ...                             4=#FFFF00 5=#FFFFE1
//
// Kind is album, track, separator or file; Check is 1, 0 or "-" for a row
// without a box. A cell is escaped by EscapedTsvField: a backslash is written
// "\\", a tab "\t", a carriage return "\r", a line feed "\n" and any other
// control character "\xNN". Marks lists "column=#RRGGBB"
// for every cell whose background is set and is not the album row grey; the
// system's tool-tip background, which has no fixed value, is written as the
// classic #FFFFE1.

#include "core/AlbumTable.h"
#include "core/TextEscapes.h"

#include <QString>

class QIODevice;

namespace cq {

inline constexpr CellColor kPrintedToolTipColor = CellColor::Rgb(255, 255, 225);

// "#RRGGBB" in capitals; empty for no background.
QString ColorText(CellColor color);
QString ScanTableHeaderLine(const AlbumTable &table);
QString ScanTableRowLine(const AlbumTable &table, int row);
// The header line and, unless the table is empty, one line per row from
// row 1, each ended by "\n", as UTF-8. false when the device refused a write.
bool WriteScanTable(const AlbumTable &table, QIODevice &out);

} // namespace cq
