#include "core/TableTextWriter.h"

#include "core/AlbumTable.h"

#include <QIODevice>

#include <algorithm>

namespace cq {

QString TsvField(const QString &text)
{
    QString field = text;
    // "\r\n" is one line break and becomes one blank.
    field.replace(QLatin1String("\r\n"), QLatin1String(" "));
    for (QChar &c : field) {
        if (c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char('\n'))
            c = QLatin1Char(' ');
    }
    return field;
}

QString TsvLine(const AlbumTable &table, int row)
{
    QString line;
    for (int c = 0; c < table.columnCount(); ++c) {
        if (c > 0)
            line += QLatin1Char('\t');
        line += TsvField(table.cell(c, row));
    }
    return line;
}

bool WriteTsv(const AlbumTable &table, QIODevice &out, int firstRow, int lastRow)
{
    firstRow = std::max(firstRow, 0);
    lastRow = std::min(lastRow, table.lastRow());
    QByteArray chunk;
    for (int r = firstRow; r <= lastRow; ++r) {
        chunk += TsvLine(table, r).toUtf8();
        chunk += '\n';
        if (chunk.size() >= (1 << 16) || r == lastRow) {
            if (out.write(chunk) != chunk.size())
                return false;
            chunk.clear();
        }
    }
    return true;
}

} // namespace cq
