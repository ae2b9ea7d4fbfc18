#pragma once
// The album table as the command line prints a scan: tab-separated text with
// the kind and check state of every row, every cell from column 2 on with
// its control characters escaped, and the cell backgrounds.
//
//   Kind  Check  Name ... Path  Mask  Marks
//   album 0      ...                  5=#C0DCC0
//
// The header names the columns as ColumnNames (core/TableLayout.h) does, in
// ASCII for scripts; the window keeps its own captions. Kind is album, track,
// separator or file; Check is 1, 0 or "-" for a row without a box. Cells are
// escaped as every TSV output is (textformat/Tsv.h). Marks lists
// "column=#RRGGBB" for every cell whose background is set and is not the
// album row grey, the column counted from 0 as show-layout numbers it; the
// system's tool-tip background, which has no fixed value, is written as the
// classic #FFFFE1.

#include "core/AlbumTable.h"

#include <QString>
#include <QStringList>

class QIODevice;

namespace cq {

inline constexpr CellColor kPrintedToolTipColor = CellColor::Rgb(255, 255, 225);

// "#RRGGBB" in capitals; empty for no background.
QString ColorText(CellColor color);
// The header a scan of the mode prints: ColumnNames, then Marks.
QStringList ScanTableColumns(TableMode mode);
// The column names and one row's cells, not yet escaped.
QStringList ScanTableHeader(const AlbumTable &table);
QStringList ScanTableRow(const AlbumTable &table, int row);
// The header line and, unless the table is empty, one line per row from
// row 1. false when the device refused a write.
bool WriteScanTable(const AlbumTable &table, QIODevice &out);

} // namespace cq
