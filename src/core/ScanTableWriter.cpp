#include "core/ScanTableWriter.h"

#include <QIODevice>

namespace cq {

namespace {

QString KindText(RowKind kind)
{
    switch (kind) {
    case RowKind::Album: return QStringLiteral("album");
    case RowKind::Track: return QStringLiteral("track");
    case RowKind::Separator: return QStringLiteral("separator");
    case RowKind::Header: return QStringLiteral("header");
    case RowKind::File: break;
    }
    return QStringLiteral("file");
}

QString CheckText(CheckBox check)
{
    switch (check) {
    case CheckBox::On: return QStringLiteral("1");
    case CheckBox::Off: return QStringLiteral("0");
    case CheckBox::Absent: break;
    }
    return QStringLiteral("-");
}

} // namespace

QString ColorText(CellColor color)
{
    if (color.IsToolTipBackground())
        color = kPrintedToolTipColor;
    if (!color.IsRgb())
        return QString();
    return QStringLiteral("#%1%2%3")
        .arg(color.Red(), 2, 16, QLatin1Char('0'))
        .arg(color.Green(), 2, 16, QLatin1Char('0'))
        .arg(color.Blue(), 2, 16, QLatin1Char('0'))
        .toUpper();
}

QString ScanTableHeaderLine(const AlbumTable &table)
{
    const QStringList captions = ColumnCaptions(table.Mode());
    QString line = QStringLiteral("Kind\tCheck");
    for (int c = kFixedColumns; c < table.ColumnCount(); ++c)
        line += QLatin1Char('\t') + EscapedTsvField(c < captions.size() ? captions[c] : QString());
    return line + QStringLiteral("\tMarks");
}

QString ScanTableRowLine(const AlbumTable &table, int row)
{
    QString line = KindText(table.RowKindOf(row)) + QLatin1Char('\t')
        + CheckText(table.CheckBoxOf(row));
    QString marks;
    for (int c = 0; c < table.ColumnCount(); ++c) {
        if (c >= kFixedColumns)
            line += QLatin1Char('\t') + EscapedTsvField(table.Cell(c, row));
        const CellColor color = table.Background(c, row);
        if (color.IsNone() || color == TableColors::AlbumRow)
            continue;
        if (!marks.isEmpty())
            marks += QLatin1Char(' ');
        marks += QString::number(c) + QLatin1Char('=') + ColorText(color);
    }
    return line + QLatin1Char('\t') + marks;
}

bool WriteScanTable(const AlbumTable &table, QIODevice &out)
{
    QByteArray chunk = ScanTableHeaderLine(table).toUtf8() + '\n';
    const int last = table.IsEmpty() ? 0 : table.LastRow();
    for (int r = 1; r <= last; ++r) {
        chunk += ScanTableRowLine(table, r).toUtf8();
        chunk += '\n';
        if (chunk.size() >= (1 << 16)) {
            if (out.write(chunk) != chunk.size())
                return false;
            chunk.clear();
        }
    }
    return chunk.isEmpty() || out.write(chunk) == chunk.size();
}

} // namespace cq
