/*
 * Turns album table rows into tab-separated lines. TsvLine joins every column's escaped cell, and
 * WriteTsv sends a clamped range of those lines to a device as UTF-8, in buffered pieces.
 */
#include "core/TableTextWriter.h"

#include "core/AlbumTable.h"
#include "core/TextEscapes.h"

#include <QIODevice>

#include <algorithm>

namespace cq {

QString TsvField(const QString &text)
{
    return EscapedTsvField(text);
}

QString TsvLine(const AlbumTable &table, int row)
{
    QString line;
    for (int c = 0; c < table.ColumnCount(); ++c) {
        if (c > 0)
            line += QLatin1Char('\t');
        line += TsvField(table.Cell(c, row));
    }
    return line;
}

bool WriteTsv(const AlbumTable &table, QIODevice &out, int firstRow, int lastRow)
{
    firstRow = std::max(firstRow, 0);
    lastRow = std::min(lastRow, table.LastRow());
    QByteArray chunk;
    for (int r = firstRow; r <= lastRow; ++r) {
        chunk += TsvLine(table, r).toUtf8();
        chunk += '\n';
        // The buffer is flushed once it reaches 64 KiB or the last row is in, so memory stays
        // bounded. An empty or reversed range writes nothing and returns true.
        if (chunk.size() >= (1 << 16) || r == lastRow) {
            if (out.write(chunk) != chunk.size())
                return false;
            chunk.clear();
        }
    }
    return true;
}

} // namespace cq
