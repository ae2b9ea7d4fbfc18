// Album table at collection scale: fill 200,000 rows the way a scan does,
// ask AlbumRowOf for every row, re-mark the names, measure column widths and
// copy everything as text. Prints the time of each step.

#include "core/AlbumTable.h"
#include "core/ScanTableWriter.h"

#include <QBuffer>
#include <QElapsedTimer>

#include <cstdio>

using namespace cq;

namespace {

// Prints the time since the timer last started, then restarts it, so each reported step covers
// only the work done since the previous Report call.
void Report(const char *step, QElapsedTimer &timer)
{
    std::printf("%-28s %8.1f ms\n", step, double(timer.nsecsElapsed()) / 1e6);
    timer.restart();
}

} // namespace

int main()
{
    constexpr int kTargetRows = 200000;
    constexpr int kTracksPerAlbum = 10;
    AlbumTable table;
    QElapsedTimer timer;
    timer.start();

    // The whole fill sits between BeginUpdate and EndUpdate, so the fill time is measured with
    // that bracket in place.
    table.BeginUpdate();
    table.SetRowCount(2);
    int albums = 0;
    while (table.RowCount() < kTargetRows) {
        const int album = table.LastRow();
        // False for the album whose rows would reach kTargetRows. At 199,990 rows, 199,990 + 10 +
        // 2 is not below 200,000, so that album gets no separator row and the loop breaks after
        // it.
        const bool more = table.RowCount() + kTracksPerAlbum + 2 < kTargetRows;
        const QString folder = QStringLiteral("/music/Artist %1/Album %1").arg(albums);
        table.SetRowBackground(album, TableColors::AlbumRow);
        table.SetIcon(RenamerCol::Type, album, TableIcons::Album);
        table.AddCheckBox(album, true);
        // Drops the seven characters of "/music/", so album 0 shows "Artist 0/Album 0".
        table.SetCell(RenamerCol::CurrentName, album, folder.mid(7));
        table.SetCell(RenamerCol::NewName, album, QStringLiteral("Artist - 2001 - Album"));
        table.SetCell(RenamerCol::Path, album, folder);
        // Grows the table by one row per track, plus one more row when another album follows;
        // MakeSeparator then takes that row as LastRow.
        table.SetRowCount(table.RowCount() + kTracksPerAlbum + (more ? 1 : 0));
        for (int t = 1; t <= kTracksPerAlbum; ++t) {
            const int row = album + t;
            table.AddCheckBox(row, t % 2 == 0);
            table.SetIcon(RenamerCol::Type, row, TableIcons::Track);
            table.SetCell(RenamerCol::CurrentName, row, QStringLiteral("%1 track").arg(t));
            table.SetCell(RenamerCol::NewName, row,
                          QStringLiteral("%1 - Track").arg(t, 2, 10, QLatin1Char('0')));
            table.SetCell(RenamerCol::Type, row, QStringLiteral(".flac"));
            table.SetCell(RenamerCol::Path, row, folder + QStringLiteral("/%1 track.flac").arg(t));
            // Only the third track of each album gets a yellow NewName cell.
            if (t == 3)
                table.SetBackground(RenamerCol::NewName, row, TableColors::Yellow);
        }
        if (more)
            table.MakeSeparator(table.LastRow());
        table.AddNode(album, kTracksPerAlbum + 1);
        ++albums;
        if (!more)
            break;
        table.AppendRow();
    }
    table.EndUpdate();
    std::printf("%d rows, %d albums\n", table.RowCount(), albums);
    Report("fill", timer);

    // The sum is printed at the end, so the AlbumRowOf results are used.
    long long sum = 0;
    for (int r = 0; r < table.RowCount(); ++r)
        sum += table.AlbumRowOf(r);
    Report("AlbumRowOf every row", timer);

    int yields = 0;
    // The lambda counts how many times ResetNameMarks calls back, and that count is printed with
    // the checksum.
    table.ResetNameMarks([&yields] { ++yields; });
    Report("ResetNameMarks", timer);

    table.CollapseAll();
    table.CheckAllTracks();
    Report("CollapseAll + CheckAllTracks", timer);

    // Measures each text as seven times its character count, so widths depend only on string
    // lengths.
    table.SetViewMetrics([](const QString &s) { return 7 * int(s.size()); }, 1200);
    table.ApplyColumnWidths();
    Report("ApplyColumnWidths", timer);

    table.SelectAllCells();
    const QString copied = table.CopySelection();
    Report("CopySelection (all)", timer);

    // WriteScanTable writes into an in-memory buffer, which keeps disk speed out of this step.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    WriteScanTable(table, buffer);
    Report("WriteScanTable (all)", timer);

    std::printf("(checksum %lld, %d yields, %lld chars copied, %lld bytes TSV)\n", sum, yields,
                static_cast<long long>(copied.size()), static_cast<long long>(buffer.size()));
    return 0;
}
