/*
 * Turns the album table into tab-separated lines. Each row gives its kind text, its check text,
 * its cells from kFixedColumns on, and a Marks field built from the cell backgrounds.
 * WriteScanTable sends the header and then the rows through tsv::Writer, and stops once the writer
 * reports a failed write.
 */
#include "core/ScanTableWriter.h"

#include "textformat/Tsv.h"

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
    // RowKind::File and any value the switch does not list come out as "file".
    return QStringLiteral("file");
}

QString CheckText(CheckBox check)
{
    switch (check) {
    case CheckBox::On: return QStringLiteral("1");
    case CheckBox::Off: return QStringLiteral("0");
    case CheckBox::Absent: break;
    }
    // CheckBox::Absent and any value the switch does not list come out as "-".
    return QStringLiteral("-");
}

} // namespace

QString ColorText(CellColor color)
{
    // The tool-tip background has no RGB of its own, so it is replaced before the IsRgb test. Any
    // other colour that is not RGB gives an empty string.
    if (color.IsToolTipBackground())
        color = kPrintedToolTipColor;
    if (!color.IsRgb())
        return QString();
    // Rgb(0xC0, 0xDC, 0xC0) becomes "#c0dcc0", and then "#C0DCC0" after toUpper.
    return QStringLiteral("#%1%2%3")
        .arg(color.Red(), 2, 16, QLatin1Char('0'))
        .arg(color.Green(), 2, 16, QLatin1Char('0'))
        .arg(color.Blue(), 2, 16, QLatin1Char('0'))
        .toUpper();
}

QStringList ScanTableColumns(TableMode mode)
{
    return ColumnNames(mode) << QStringLiteral("Marks");
}

QStringList ScanTableHeader(const AlbumTable &table)
{
    const QStringList names = ColumnNames(table.Mode());
    // Kind and Check stand first whatever the table holds, as in every row.
    QStringList header {names.value(kNodeColumn), names.value(kCheckColumn)};
    for (int c = kFixedColumns; c < table.ColumnCount(); ++c)
        header << names.value(c);
    return header << QStringLiteral("Marks");
}

QStringList ScanTableRow(const AlbumTable &table, int row)
{
    QStringList cells {KindText(table.RowKindOf(row)), CheckText(table.CheckBoxOf(row))};
    QString marks;
    // Every column, the fixed ones included, is checked for marks, while cells are taken only from
    // kFixedColumns on. Marks are therefore numbered from column 0, for example "5=#C0DCC0
    // 7=#FFFFE1".
    for (int c = 0; c < table.ColumnCount(); ++c) {
        if (c >= kFixedColumns)
            cells << table.Cell(c, row);
        const CellColor color = table.Background(c, row);
        if (color.IsNone() || color == TableColors::AlbumRow)
            continue;
        if (!marks.isEmpty())
            marks += QLatin1Char(' ');
        marks += QString::number(c) + QLatin1Char('=') + ColorText(color);
    }
    return cells << marks;
}

bool WriteScanTable(const AlbumTable &table, QIODevice &out)
{
    tsv::Writer writer(out, ScanTableHeader(table));
    // An empty table gives last = 0, so no row is written and only the header goes out; rows start
    // at 1.
    const int last = table.IsEmpty() ? 0 : table.LastRow();
    for (int r = 1; r <= last && writer.Ok(); ++r)
        writer.Write(ScanTableRow(table, r));
    // The result depends on Finish, so a failure there counts even when every row write succeeded.
    return writer.Finish();
}

} // namespace cq
