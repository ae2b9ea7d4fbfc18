/*
 * Builds AlbumTable contents the way a scan lays them out, then checks what the table does with
 * them: row kinds and album lookup, nodes and folding, check-box commands in each mode, selection,
 * clipboard text, name marks and notes, column widths, change notifications, the scan table writer
 * and view events. Row 0 always holds the captions, and data rows start at 1. FillAlbums is the
 * one builder the album tests share. AlbumRows and Checks read the table back into plain vectors
 * so whole states compare with one EXPECT_EQ.
 */
#include "core/AlbumTable.h"
#include "core/ScanTableWriter.h"

#include <QBuffer>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace cq;

namespace {

// Lays out albums the way the scan frame does: album row, its track rows,
// a separator row between albums, the node added once the tracks are in.
// Album i has Path "/m/A<i>", its tracks "/m/A<i>/<j>".
void FillAlbums(AlbumTable &t, const std::vector<int> &trackCounts, bool checked = true)
{
    // The Path cell is what IsEmpty looks at, so every album and track gets one. Trace for {2, 3}:
    // 2 rows give the header and album row 1; growing to 2+2+1 = 5 rows gives tracks 2-3 and
    // separator 4; AppendRow makes album row 5; growing to 6+3 = 9 rows gives tracks 6-8.
    const int path = PathColumn(t.Mode());
    // Between BeginUpdate and EndUpdate, listeners see a single AboutToReset/Reset pair instead of
    // one change per cell.
    t.BeginUpdate();
    t.SetRowCount(2);
    for (std::size_t i = 0; i < trackCounts.size(); ++i) {
        const int album = t.LastRow();
        // The last album gets no separator row and no appended row, so the table ends on its last
        // track.
        const bool more = i + 1 < trackCounts.size();
        t.SetRowBackground(album, TableColors::AlbumRow);
        t.SetIcon(TypeColumn(t.Mode()), album, TableIcons::Album);
        t.AddCheckBox(album, checked);
        t.SetCell(path, album, QStringLiteral("/m/A%1").arg(i));
        t.SetRowCount(t.RowCount() + trackCounts[i] + (more ? 1 : 0));
        for (int j = 0; j < trackCounts[i]; ++j) {
            t.AddCheckBox(album + 1 + j, checked);
            t.SetCell(path, album + 1 + j, QStringLiteral("/m/A%1/%2").arg(i).arg(j));
        }
        if (more)
            t.MakeSeparator(t.LastRow());
        // The node spans the album row plus its tracks. It is added only after the rows exist,
        // because AddNode refuses a span reaching past the last row.
        EXPECT_TRUE(t.AddNode(album, trackCounts[i] + 1));
        if (more)
            t.AppendRow();
    }
    t.EndUpdate();
}

std::vector<int> AlbumRows(const AlbumTable &t)
{
    std::vector<int> rows;
    for (int r = 0; r < t.RowCount(); ++r) {
        if (t.IsAlbumRow(r))
            rows.push_back(r);
    }
    return rows;
}

std::vector<bool> Checks(const AlbumTable &t)
{
    std::vector<bool> out;
    for (int r = 0; r < t.RowCount(); ++r)
        out.push_back(t.IsChecked(r));
    return out;
}

} // namespace

// For each mode: the caption of every column in row 0, where Path and Status sit, the two-row
// empty table, that only the Cleaner sorts by caption and that the Renamer's Mask column is the
// only hidden one.
TEST(AlbumTableLayout, CaptionsAndColumnsOfEachMode)
{
    struct Case
    {
        TableMode mode;
        QStringList captions;
        int path;
        int status;
    } cases[] = {
        {TableMode::Renamer,
         {"#", "#", "Текущее имя", "Тип", "Новое имя", "Статус", " #№ ", "Track", "Artist", "Year",
          "Album", "Путь", "Маска"},
         11,
         5},
        {TableMode::Tagger,
         {"#", "#", "Файл", "Тип", " #№ ", "Track", "Artist", "Year", "Album", "Genre", "Статус",
          "Путь"},
         11,
         10},
        {TableMode::Cleaner,
         {"#", "#", "Файл", "Тип", "Размер", "Аттр.", "Дата", "Статус", "Путь"},
         8,
         7},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.mode));
        AlbumTable t;
        t.SetupColumns(c.mode);
        ASSERT_EQ(t.ColumnCount(), c.captions.size());
        for (int col = 0; col < t.ColumnCount(); ++col)
            EXPECT_EQ(t.Cell(col, 0), c.captions[col]) << col;
        EXPECT_EQ(PathColumn(c.mode), c.path);
        EXPECT_EQ(StatusColumn(c.mode), c.status);
        EXPECT_EQ(t.RowCount(), 2);
        EXPECT_TRUE(t.IsEmpty());
        EXPECT_EQ(t.RowKindOf(0), RowKind::Header);
        EXPECT_EQ(t.IsSortableByCaption(), c.mode == TableMode::Cleaner);
        for (int col = 0; col < t.ColumnCount(); ++col)
            EXPECT_EQ(t.IsColumnHidden(col),
                      c.mode == TableMode::Renamer && col == RenamerCol::Mask);
    }
}

TEST(AlbumTableLayout, ModeSwitchAndClearLeaveAnEmptyTable)
{
    AlbumTable t;
    FillAlbums(t, {2, 3});
    t.SetStatusPanel(0, "2");
    t.SetStatusPanel(2, "/m/A0");
    ASSERT_FALSE(t.IsEmpty());

    // Clearing keeps the caption row and the two-row shape, drops nodes, check boxes and
    // backgrounds, and resets the first two status panels to "0" and the third to empty.
    t.ClearTable();
    EXPECT_TRUE(t.IsEmpty());
    EXPECT_EQ(t.RowCount(), 2);
    EXPECT_EQ(t.Cell(RenamerCol::NewName, 0), "Новое имя"); // the captions stay
    EXPECT_FALSE(t.IsAlbumRow(1));
    EXPECT_EQ(t.AlbumRowOf(1), -1);
    EXPECT_FALSE(t.HasCheckBox(1));
    EXPECT_EQ(t.Background(RenamerCol::Path, 1), CellColor());
    EXPECT_EQ(t.StatusPanel(0), "0");
    EXPECT_EQ(t.StatusPanel(1), "0");
    EXPECT_EQ(t.StatusPanel(2), "");

    FillAlbums(t, {2, 3});
    // Switching the mode on a filled table empties it as well, and the captions become the new
    // mode's.
    t.SetupColumns(TableMode::Tagger);
    EXPECT_TRUE(t.IsEmpty());
    EXPECT_EQ(t.AlbumCount(), 0);
    EXPECT_EQ(t.Cell(TaggerCol::Genre, 0), "Genre");
}

TEST(AlbumTableLayout, AlbumCommandsDoNothingWhenTheTableIsEmpty)
{
    // "Empty" means the Path cell of row 1 is empty, whatever else the rows hold.
    for (TableMode mode : {TableMode::Renamer, TableMode::Tagger}) {
        SCOPED_TRACE(int(mode));
        AlbumTable t;
        t.SetupColumns(mode);
        FillAlbums(t, {2, 2}, /*checked=*/false);
        t.SetCell(PathColumn(mode), 1, QString());
        t.ToggleAlbum(5); // collapse the second album by hand
        ASSERT_TRUE(t.IsCollapsed(5));
        ASSERT_TRUE(t.IsEmpty());

        // With row 1's Path emptied, the album commands are no-ops: ExpandAll leaves album 5
        // folded, CollapseAll leaves album 1 open, and no box gets checked.
        t.CheckAllAlbums();
        t.ExpandAll();
        EXPECT_TRUE(t.IsCollapsed(5));
        t.CollapseAll();
        EXPECT_FALSE(t.IsCollapsed(1));
        EXPECT_EQ(Checks(t), std::vector<bool>(t.RowCount(), false));
    }
}

// kinds lists rows from 1 and albumOf from 0, so albumOf has one entry more. Header and separator
// rows belong to no album (-1); each track maps to the album row above it.
TEST(AlbumTableRows, SeparatorsOnlyBetweenAlbums)
{
    struct Case
    {
        std::vector<int> tracks;
        std::vector<RowKind> kinds; // rows 1..last
        std::vector<int> albumOf;   // rows 0..last
    } cases[] = {
        {{3}, {RowKind::Album, RowKind::Track, RowKind::Track, RowKind::Track}, {-1, 1, 1, 1, 1}},
        {{2, 1, 3},
         {RowKind::Album, RowKind::Track, RowKind::Track, RowKind::Separator, RowKind::Album,
          RowKind::Track, RowKind::Separator, RowKind::Album, RowKind::Track, RowKind::Track,
          RowKind::Track},
         {-1, 1, 1, 1, -1, 5, 5, -1, 8, 8, 8, 8}},
        {{0, 0}, // albums whose only file is their own row still get a separator
         {RowKind::Album, RowKind::Separator, RowKind::Album},
         {-1, 1, -1, 3}},
    };
    for (const Case &c : cases) {
        AlbumTable t;
        FillAlbums(t, c.tracks);
        ASSERT_EQ(t.RowCount(), int(c.kinds.size()) + 1);
        int separators = 0;
        for (int r = 1; r < t.RowCount(); ++r) {
            EXPECT_EQ(t.RowKindOf(r), c.kinds[r - 1]) << "row " << r;
            if (t.RowKindOf(r) == RowKind::Separator) {
                ++separators;
                EXPECT_TRUE(t.IsMerged(r));
                EXPECT_EQ(t.RowHeight(r), kSeparatorRowHeight);
                EXPECT_FALSE(t.HasCheckBox(r));
            }
        }
        // One separator fewer than albums, whatever the track counts.
        EXPECT_EQ(separators, int(c.tracks.size()) - 1);
        for (int r = 0; r < t.RowCount(); ++r)
            EXPECT_EQ(t.AlbumRowOf(r), c.albumOf[r]) << "row " << r;
        EXPECT_EQ(t.AlbumCount(), int(c.tracks.size()));
        // Rows outside the table on either side also give -1 instead of failing.
        EXPECT_EQ(t.AlbumRowOf(t.RowCount()), -1);
        EXPECT_EQ(t.AlbumRowOf(-1), -1);
    }
}

TEST(AlbumTableRows, AlbumRowsCarryGreyAndIcon)
{
    AlbumTable t;
    FillAlbums(t, {1});
    // The two fixed columns, Node and Check, stay uncoloured on an album row; only columns from
    // kFixedColumns on carry the album grey.
    EXPECT_EQ(t.Background(RenamerCol::Node, 1), CellColor());
    EXPECT_EQ(t.Background(RenamerCol::Check, 1), CellColor());
    for (int c = kFixedColumns; c < t.ColumnCount(); ++c)
        EXPECT_EQ(t.Background(c, 1), CellColor::Rgb(247, 247, 247)) << c;
    EXPECT_EQ(t.Icon(1), TableIcons::Album);
    EXPECT_EQ(t.IconColumn(1), RenamerCol::Type);
    EXPECT_EQ(t.Icon(2), -1);
    // The span counts the album row itself: one track gives 2.
    EXPECT_EQ(t.AlbumSpan(1), 2);
}

TEST(AlbumTableRows, CleanerRowsBelongToNoAlbum)
{
    AlbumTable t;
    t.SetupColumns(TableMode::Cleaner);
    t.SetRowCount(4);
    // Cleaner rows are filled by hand with no AddNode, so they are plain file rows under no album.
    for (int r = 1; r <= 3; ++r) {
        t.AddCheckBox(r, true);
        t.SetCell(CleanerCol::File, r, QStringLiteral("f%1.tmp").arg(r));
        t.SetIcon(CleanerCol::File, r, TableIcons::Cue);
        t.SetCell(CleanerCol::Path, r, "/m/");
    }
    for (int r = 0; r < t.RowCount(); ++r)
        EXPECT_EQ(t.AlbumRowOf(r), -1);
    EXPECT_EQ(t.RowKindOf(2), RowKind::File);
    EXPECT_FALSE(t.IsEmpty());

    // Track and album commands have no business here; the selection ones do.
    t.UncheckAllTracks();
    t.UncheckAllAlbums();
    EXPECT_EQ(Checks(t), (std::vector<bool> {false, true, true, true}));
    // CellRect is {left column, top row, right column, bottom row}, so this selects columns 2-4 of
    // rows 2 and 3, and only those two rows lose their check.
    t.SetSelection({2, 2, 4, 3});
    t.UncheckSelection();
    EXPECT_EQ(Checks(t), (std::vector<bool> {false, true, false, false}));
}

TEST(AlbumTableRows, NodesStayConsistent)
{
    AlbumTable t;
    // Each refused AddNode below leaves the existing nodes as FillAlbums made them.
    FillAlbums(t, {2, 2});         // rows: 1 album, 2-3 tracks, 4 separator, 5 album, 6-7 tracks
    EXPECT_FALSE(t.AddNode(2, 1)); // inside another node
    EXPECT_FALSE(t.AddNode(4, 2)); // separator row
    EXPECT_FALSE(t.AddNode(0, 1)); // header
    EXPECT_FALSE(t.AddNode(7, 5)); // beyond the last row
    t.AddCheckBox(0, true);
    t.AddCheckBox(4, true);
    EXPECT_FALSE(t.HasCheckBox(0));
    EXPECT_FALSE(t.HasCheckBox(4));

    // Cutting the table through an album takes that album's node away.
    t.SetRowCount(7);
    EXPECT_TRUE(t.IsAlbumRow(1));
    EXPECT_FALSE(t.IsAlbumRow(5));
    EXPECT_EQ(t.AlbumRowOf(6), -1);
    EXPECT_EQ(t.AlbumRowOf(3), 1);
    t.SetRowCount(9); // rows that come back come back empty
    EXPECT_EQ(t.AlbumRowOf(7), -1);
    EXPECT_TRUE(t.Cell(RenamerCol::Path, 7).isEmpty());
    EXPECT_FALSE(t.HasCheckBox(7));
}

TEST(AlbumTableRows, RowsCutAndRegrownComeBackEmptyAcrossPages)
{
    // Cuts that end inside a page, on a page edge and below the first page.
    const int pageRows = CellPages<QString>::kPageRows;
    // For each cut, the last row kept must keep its text, and every regrown row must come back
    // with no text and no background, so the paged storage clears both kinds of cell.
    for (int cut : {pageRows + 7, 2 * pageRows, 5}) {
        SCOPED_TRACE(cut);
        AlbumTable t;
        t.SetRowCount(3 * pageRows + 10);
        for (int r = 1; r < t.RowCount(); ++r) {
            t.SetCell(RenamerCol::Path, r, QStringLiteral("/m/%1").arg(r));
            t.SetBackground(RenamerCol::NewName, r, TableColors::Yellow);
        }
        t.SetRowCount(cut);
        EXPECT_EQ(t.Cell(RenamerCol::Path, cut - 1), QStringLiteral("/m/%1").arg(cut - 1));
        t.SetRowCount(3 * pageRows + 10);
        for (int r = cut; r < t.RowCount(); ++r) {
            ASSERT_TRUE(t.Cell(RenamerCol::Path, r).isEmpty()) << r;
            ASSERT_TRUE(t.Background(RenamerCol::NewName, r).IsNone()) << r;
        }
    }
}

TEST(AlbumTableChecks, CheckAllTracksExpandsCollapsedAlbums)
{
    for (TableMode mode : {TableMode::Renamer, TableMode::Tagger}) {
        SCOPED_TRACE(int(mode));
        AlbumTable t;
        t.SetupColumns(mode);
        FillAlbums(t, {2, 1, 2}, /*checked=*/false);
        t.CollapseAll();
        for (int album : AlbumRows(t))
            ASSERT_TRUE(t.IsCollapsed(album));
        ASSERT_TRUE(t.IsRowHidden(2));

        // Checking all tracks unfolds every album so no checked row stays hidden. Only track rows
        // get checked; album rows keep their unchecked state.
        t.CheckAllTracks();
        for (int album : AlbumRows(t)) {
            EXPECT_FALSE(t.IsCollapsed(album));
            EXPECT_FALSE(t.IsChecked(album)); // albums keep their state
        }
        for (int r = 1; r < t.RowCount(); ++r) {
            EXPECT_FALSE(t.IsRowHidden(r));
            EXPECT_EQ(t.IsChecked(r), t.RowKindOf(r) == RowKind::Track) << r;
        }
        t.UncheckAllTracks();
        EXPECT_EQ(Checks(t), std::vector<bool>(t.RowCount(), false));
    }
}

TEST(AlbumTableChecks, AlbumChecksOnlyInRenamer)
{
    struct Case
    {
        TableMode mode;
        bool changes;
    } cases[] = {{TableMode::Renamer, true}, {TableMode::Tagger, false}};
    for (const Case &c : cases) {
        AlbumTable t;
        t.SetupColumns(c.mode);
        FillAlbums(t, {1, 2}, /*checked=*/false);
        // In the Renamer, CheckAllAlbums checks exactly the album rows; in the Tagger it changes
        // nothing.
        t.CheckAllAlbums();
        for (int r = 0; r < t.RowCount(); ++r)
            EXPECT_EQ(t.IsChecked(r), c.changes && t.IsAlbumRow(r)) << r;
        t.SetChecked(2, true);
        t.UncheckAllAlbums();
        EXPECT_FALSE(t.IsChecked(1));
        EXPECT_TRUE(t.IsChecked(2)); // a track is left alone
    }
}

TEST(AlbumTableChecks, SelectionChecksRowsTopToBottom)
{
    AlbumTable t;
    FillAlbums(t, {2, 2}, /*checked=*/false);
    // Corners given in either order come out normalised, with the smaller column and row first.
    t.SetSelection({7, 6, 3, 3}); // given corner to corner, normalised
    EXPECT_EQ(t.Selection(), (CellRect {3, 3, 7, 6}));
    t.CheckSelection();
    // Rows 3-6 are selected. Separator row 4 has no box and stays false, so only rows 3, 5 and 6
    // are checked.
    EXPECT_EQ(Checks(t), (std::vector<bool> {false, false, false, true, false, true, true, false}));
    // Negative and too-large rows are clamped to 0 and RowCount()-1. Checking then skips header
    // row 0 and separator 4, so rows 1-3 and 5-7 end up checked.
    t.SetSelection({2, -5, 2, 100}); // clamped to the table
    EXPECT_EQ(t.Selection(), (CellRect {2, 0, 2, 7}));
    t.CheckSelection();
    EXPECT_EQ(Checks(t), (std::vector<bool> {false, true, true, true, false, true, true, true}));
}

TEST(AlbumTableChecks, TaggerAlbumClickChangesItsOwnTracksOnly)
{
    // rows: 1 album(2), 2-3, 4 sep, 5 album(1), 6, 7 sep, 8 album(3), 9-11
    const std::vector<int> tracks {2, 1, 3};
    for (int album : {1, 5, 8}) {
        SCOPED_TRACE(album);
        AlbumTable t;
        t.SetupColumns(TableMode::Tagger);
        FillAlbums(t, tracks, /*checked=*/false);
        t.CollapseAll();
        // In the Tagger, a click on an album's box unfolds that album and checks it with its own
        // tracks; the other albums stay folded and unchecked. A second click unchecks them all
        // again.
        t.ClickCheckBox(album);
        EXPECT_FALSE(t.IsCollapsed(album));
        for (int r = 1; r < t.RowCount(); ++r) {
            EXPECT_EQ(t.IsChecked(r), t.AlbumRowOf(r) == album) << "row " << r;
            if (t.IsAlbumRow(r) && r != album) {
                EXPECT_TRUE(t.IsCollapsed(r));
            }
        }
        t.ClickCheckBox(album);
        EXPECT_EQ(Checks(t), std::vector<bool>(t.RowCount(), false));
    }
}

TEST(AlbumTableChecks, TrackClickAndOtherModesChangeOneBox)
{
    {
        AlbumTable t;
        t.SetupColumns(TableMode::Tagger);
        FillAlbums(t, {2, 2}, /*checked=*/false);
        t.CollapseAll();
        t.ClickCheckBox(6); // a track row: its album opens, nothing else changes
        EXPECT_FALSE(t.IsCollapsed(5));
        EXPECT_TRUE(t.IsCollapsed(1));
        EXPECT_EQ(Checks(t),
                  (std::vector<bool> {false, false, false, false, false, false, true, false}));
    }
    {
        AlbumTable t;
        FillAlbums(t, {2, 2}, /*checked=*/false);
        t.ClickCheckBox(1); // Renamer: only the clicked box
        EXPECT_EQ(Checks(t),
                  (std::vector<bool> {false, true, false, false, false, false, false, false}));
        t.ClickCheckBox(4); // a separator has no box
        EXPECT_FALSE(t.HasCheckBox(4));
    }
}

TEST(AlbumTableNodes, ToggleFromAnyRowOfTheAlbum)
{
    AlbumTable t;
    FillAlbums(t, {2, 2});
    t.ToggleAlbum(3); // a track row folds its album
    EXPECT_TRUE(t.IsCollapsed(1));
    EXPECT_TRUE(t.IsRowHidden(2));
    EXPECT_TRUE(t.IsRowHidden(3));
    EXPECT_FALSE(t.IsRowHidden(1));
    EXPECT_FALSE(t.IsRowHidden(4));
    EXPECT_FALSE(t.IsCollapsed(5));
    t.ToggleAlbum(4); // separators belong to no album
    t.ToggleAlbum(0);
    EXPECT_TRUE(t.IsCollapsed(1));
    EXPECT_FALSE(t.IsCollapsed(5));
    t.ToggleAlbum(1);
    EXPECT_FALSE(t.IsCollapsed(1));
}

TEST(AlbumTableClipboard, CopySelectionJoinsCellsAndQuotesLineBreaks)
{
    AlbumTable t;
    t.SetupColumns(TableMode::Cleaner);
    t.SetRowCount(3);
    t.SetCell(CleanerCol::File, 1, "a.txt");
    t.SetCell(CleanerCol::Type, 1, ".txt");
    t.SetCell(CleanerCol::File, 2, "two\r\nlines");
    t.SetCell(CleanerCol::Type, 2, "say \"hi\"\nthere");
    t.SetCell(CleanerCol::Size, 2, "say \"hi\"");
    t.SetSelection({CleanerCol::File, 1, CleanerCol::Size, 2});
    // Cells are tab-joined and each row ends in CRLF. A cell holding a line break is put in quotes
    // with its inner quotes doubled; the Size cell has quotes but no break and goes out as it is.
    EXPECT_EQ(t.CopySelection(),
              QStringLiteral("a.txt\t.txt\t\r\n"
                             "\"two\r\nlines\"\t\"say \"\"hi\"\"\nthere\"\tsay \"hi\"\r\n"));

    t.SelectAllCells();
    // Select-all leaves out the two fixed columns and the header row: columns 2-8 of rows 1-2.
    EXPECT_EQ(t.Selection(), (CellRect {2, 1, 8, 2}));
    EXPECT_EQ(t.CopySelection().count(QStringLiteral("\r\n")), 3); // two rows plus the quoted break
}

TEST(AlbumTableMarks, ResetNameMarksTakesThePathBackground)
{
    AlbumTable t;
    FillAlbums(t, {2, 1});
    t.SetBackground(RenamerCol::NewName, 1, TableColors::Yellow); // album duplicate
    t.SetBackground(RenamerCol::NewName, 3, TableColors::Yellow); // track duplicate
    t.SetBackground(RenamerCol::CurrentName, 2, TableColors::Yellow);
    t.SetBackground(RenamerCol::Status, 2, TableColors::MoneyGreen); // other cells stay
    int yields = 0;
    // Both name columns go back to the row's Path background: grey on album rows, none on tracks.
    // Other columns keep their marks, and a table this small yields only once, after its last row.
    t.ResetNameMarks([&yields] { ++yields; });
    for (int r = 1; r < t.RowCount(); ++r) {
        const CellColor expected = t.IsAlbumRow(r) ? TableColors::AlbumRow : CellColor();
        EXPECT_EQ(t.Background(RenamerCol::CurrentName, r), expected) << r;
        EXPECT_EQ(t.Background(RenamerCol::NewName, r), expected) << r;
    }
    EXPECT_EQ(t.Background(RenamerCol::Status, 2), TableColors::MoneyGreen);
    EXPECT_EQ(yields, 1);

    // Tagger's column 4 is the Number column: its marks are not name marks.
    AlbumTable tagger;
    tagger.SetupColumns(TableMode::Tagger);
    FillAlbums(tagger, {1});
    tagger.SetBackground(TaggerCol::Number, 2, TableColors::Yellow);
    // Here ResetNameMarks is called without a yield callback.
    tagger.ResetNameMarks();
    EXPECT_EQ(tagger.Background(TaggerCol::Number, 2), TableColors::Yellow);
}

TEST(AlbumTableMarks, CellNotesGoWithANewTextAndWithTheirRows)
{
    AlbumTable t;
    t.SetupColumns(TableMode::Tagger);
    FillAlbums(t, {3});
    t.SetCellNote(TaggerCol::Status, 2, QStringLiteral("permission denied"));
    t.SetCellNote(TaggerCol::Status, 4, QStringLiteral("disk full"));
    EXPECT_EQ(t.CellNote(TaggerCol::Status, 2), QStringLiteral("permission denied"));
    EXPECT_TRUE(t.CellNote(TaggerCol::Path, 2).isEmpty());
    // A new text in a cell clears that cell's note, and cutting the rows clears theirs.
    t.SetCell(TaggerCol::Status, 2, QStringLiteral("Tagged!"));
    EXPECT_TRUE(t.CellNote(TaggerCol::Status, 2).isEmpty()) << "a new status drops the old note";
    t.SetRowCount(4);
    t.SetRowCount(5);
    EXPECT_TRUE(t.CellNote(TaggerCol::Status, 4).isEmpty()) << "a row cut off takes its note";
    t.SetCellNote(TaggerCol::Status, 3, QStringLiteral("x"));
    // ClearTable clears notes too.
    t.ClearTable();
    EXPECT_TRUE(t.CellNote(TaggerCol::Status, 3).isEmpty());
}

TEST(AlbumTableMarks, ResetNameMarksYieldsWhileItRuns)
{
    AlbumTable t;
    // The table holds 3N track rows plus the album row, with N = kYieldEveryRows. Each callback
    // records whether the last row's mark is still yellow at that moment.
    FillAlbums(t, {AlbumTable::kYieldEveryRows * 3});
    t.SetBackground(RenamerCol::NewName, t.LastRow(), TableColors::Yellow);
    std::vector<int> seenAt;
    t.ResetNameMarks([&] {
        seenAt.push_back(t.Background(RenamerCol::NewName, t.LastRow()) == TableColors::Yellow);
    });
    // Rows 1..3N: a yield after every N rows, the last one after the last row.
    ASSERT_EQ(seenAt.size(), 3u + 1u);
    EXPECT_EQ(seenAt.front(), 1); // the yield comes while rows are still left
    EXPECT_EQ(seenAt.back(), 0);
}

TEST(AlbumTableWidths, ContentWidthsAndFixedRules)
{
    // With 10 pixels per character, content-sized columns get text width plus 2: Path
    // "/a/very/long/path" is 17 chars, 170+2 = 172; Mask "%B - %A" is 7 chars, 70+2 = 72. The
    // other columns have fixed widths.
    const TextWidthFn tenPerChar = [](const QString &s) { return 10 * int(s.size()); };
    AlbumTable t;
    FillAlbums(t, {1});
    t.SetCell(RenamerCol::Path, 2, "/a/very/long/path"); // 17 chars
    t.SetCell(RenamerCol::Mask, 1, "%B - %A");
    t.SetViewMetrics(tenPerChar, 900);
    t.ApplyColumnWidths();
    const std::vector<int> expected {20, 20, 280, 50, 280, 80, 50, 100, 100, 50, 100, 172, 72};
    EXPECT_EQ(t.ColumnWidths(), expected);

    t.SetupColumns(TableMode::Tagger);
    t.ApplyColumnWidths();
    const std::vector<int> tagger {20, 20, 280, 50, 50, 100, 100, 50, 100, 80, 80, 42};
    EXPECT_EQ(t.ColumnWidths(), tagger); // Path: the caption "Путь"

    struct Case
    {
        int clientWidth;
        int fileAndPath;
    } cleaner[] = {{1000, 300}, {1001, 300}, {1003, 301}, {300, 0}};
    t.SetupColumns(TableMode::Cleaner);
    for (const Case &c : cleaner) {
        t.SetViewMetrics(tenPerChar, c.clientWidth);
        t.ApplyColumnWidths();
        // Cleaner's File and Path share what the fixed columns leave: 20+20+40+4·80 = 400. So
        // (1000-400)/2 = 300, 601/2 rounds down to 300, 603/2 = 301, and a client narrower than
        // 400 gives 0.
        const std::vector<int> w {20, 20, c.fileAndPath, 40, 80, 80, 80, 80, c.fileAndPath};
        EXPECT_EQ(t.ColumnWidths(), w) << c.clientWidth;
    }
}

TEST(AlbumTableNotifications, SuspendedUpdateReportsOneReset)
{
    AlbumTable t;
    std::vector<TableChange::Kind> seen;
    const int id = t.AddListener([&seen](const TableChange &c) { seen.push_back(c.kind); });
    // The whole fill runs inside one update, so only the reset pair is reported.
    FillAlbums(t, {3, 3});
    EXPECT_EQ(seen,
              (std::vector<TableChange::Kind> {TableChange::AboutToReset, TableChange::Reset}));

    seen.clear();
    t.SetCell(RenamerCol::Status, 2, "Renamed");
    t.ToggleAlbum(2);
    t.ClearTable();
    // Each kind of edit reports its own kind: a cell text gives Cells, a fold gives Visibility,
    // and clearing gives the reset pair.
    EXPECT_EQ(seen,
              (std::vector<TableChange::Kind> {TableChange::Cells, TableChange::Visibility,
                                               TableChange::AboutToReset, TableChange::Reset}));
    // After RemoveListener with the id AddListener returned, the callback is no longer called.
    t.RemoveListener(id);
    seen.clear();
    t.SetCell(RenamerCol::Status, 1, "x");
    EXPECT_TRUE(seen.empty());
}

TEST(ScanTableWriter, HeaderThenOneLinePerRowWithEscapedCells)
{
    AlbumTable t;
    t.SetupColumns(TableMode::Cleaner);
    t.SetRowCount(3);
    t.SetCell(CleanerCol::File, 1, "a\tb");
    t.SetCell(CleanerCol::Type, 1, "x\r\ny\nz\rw\x1b\\");
    t.SetCell(CleanerCol::Path, 1, "/m/");
    t.SetCell(CleanerCol::Path, 2, "/m/Ünïcode/");
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(WriteScanTable(t, buffer));
    const QStringList lines = QString::fromUtf8(buffer.data()).split('\n');
    ASSERT_EQ(lines.size(), 4); // the header, two rows, the empty rest after the last "\n"
    // The names for scripts; the window's captions stay its own.
    EXPECT_EQ(lines[0], "Kind\tCheck\tName\tExt\tSize\tAttributes\tDate\tStatus\tFolder\tMarks");
    // Kind is "file" and Check is "-" for a row without a box. Tab, CR, LF and ESC are written as
    // escapes and a backslash is doubled, so one row stays one line. The Marks column comes last
    // and is empty here.
    EXPECT_EQ(lines[1], "file\t-\ta\\tb\tx\\r\\ny\\nz\\rw\\x1B\\\\\t\t\t\t\t/m/\t");
    EXPECT_EQ(lines[2], "file\t-\t\t\t\t\t\t\t/m/Ünïcode/\t");
    EXPECT_EQ(lines[3], "");
}

TEST(AlbumTableViewEvents, StatusPanelsFollowTheSelectedRow)
{
    AlbumTable t;
    t.SetupColumns(TableMode::Tagger);
    FillAlbums(t, {3, 1}); // rows: 1 album, 2-4, 5 separator, 6 album, 7
    t.SetStatusPanel(0, "2");
    // Panel 2 shows the row's Path for album and track rows. Panel 0 is never touched by
    // ShowRowInStatus.
    t.ShowRowInStatus(3);
    EXPECT_EQ(t.StatusPanel(1), "3");
    EXPECT_EQ(t.StatusPanel(2), "/m/A0/1");
    t.ShowRowInStatus(5); // a separator leaves the panels as they were
    EXPECT_EQ(t.StatusPanel(1), "3");
    t.ShowRowInStatus(6);
    EXPECT_EQ(t.StatusPanel(1), "1");
    EXPECT_EQ(t.StatusPanel(2), "/m/A1");
    EXPECT_EQ(t.StatusPanel(0), "2");

    AlbumTable c;
    c.SetupColumns(TableMode::Cleaner);
    c.SetRowCount(4);
    c.SetCell(CleanerCol::File, 2, "x.tmp");
    c.SetCell(CleanerCol::Path, 2, "/m/d/");
    c.ShowRowInStatus(2);
    EXPECT_EQ(c.StatusPanel(1), "2");
    // In the Cleaner, panel 2 joins the Path cell and the File cell.
    EXPECT_EQ(c.StatusPanel(2), "/m/d/x.tmp");
    c.ShowRowInStatus(3); // no Path: the number changes, the path stays
    EXPECT_EQ(c.StatusPanel(1), "3");
    EXPECT_EQ(c.StatusPanel(2), "/m/d/x.tmp");
}

TEST(AlbumTableViewEvents, HeaderRightClickSelectsOnlyEditableColumns)
{
    struct Case
    {
        TableMode mode;
        std::vector<int> selectable;
    } cases[] = {
        {TableMode::Renamer, {RenamerCol::NewName}},
        {TableMode::Tagger,
         {TaggerCol::Number, TaggerCol::Title, TaggerCol::Artist, TaggerCol::Year, TaggerCol::Album,
          TaggerCol::Genre}},
        {TableMode::Cleaner, {0, 1, 2, 3, 4, 5, 6, 7, 8}},
    };
    for (const Case &c : cases) {
        AlbumTable t;
        t.SetupColumns(c.mode);
        t.SetRowCount(5);
        // Each column is tried from the same one-cell selection. Right-clicking an editable
        // column's caption selects that column over rows 1-4; any other column leaves the
        // selection as it was.
        for (int col = 0; col < t.ColumnCount(); ++col) {
            t.SetSelection({2, 1, 2, 1});
            t.SelectColumnByCaption(col);
            const bool expected = std::find(c.selectable.begin(), c.selectable.end(), col)
                != c.selectable.end();
            const CellRect want = expected ? CellRect {col, 1, col, 4} : CellRect {2, 1, 2, 1};
            EXPECT_EQ(t.Selection(), want) << int(c.mode) << " column " << col;
        }
    }
}

TEST(AlbumTableViewEvents, DoubleClickTargets)
{
    AlbumTable r;
    FillAlbums(r, {1, 1}); // 1 album, 2 track, 3 separator, 4 album, 5 track
    AlbumTable g;
    g.SetupColumns(TableMode::Tagger);
    FillAlbums(g, {1});
    AlbumTable c;
    c.SetupColumns(TableMode::Cleaner);
    c.SetRowCount(3);
    c.SetCell(CleanerCol::Path, 1, "/m/");
    struct Case
    {
        const AlbumTable *table;
        int column;
        int row;
        DoubleClickAction action;
    } cases[] = {
        {&r, 0, 2, DoubleClickAction::ToggleAlbum},
        {&r, 1, 2, DoubleClickAction::None},
        {&r, RenamerCol::NewName, 1, DoubleClickAction::EditName},
        {&r, RenamerCol::Mask, 5, DoubleClickAction::EditName},
        {&r, RenamerCol::NewName, 3, DoubleClickAction::None}, // separator
        {&r, RenamerCol::NewName, 0, DoubleClickAction::None}, // header
        {&g, TaggerCol::Genre, 2, DoubleClickAction::EditTags},
        {&g, 0, 1, DoubleClickAction::ToggleAlbum},
        {&c, CleanerCol::Path, 1, DoubleClickAction::OpenFolder},
        {&c, 0, 1, DoubleClickAction::None},
        {&c, CleanerCol::File, 2, DoubleClickAction::None}, // no Path
    };
    // The action depends on mode, column and row kind: the Node column folds, the name columns
    // edit in the Renamer, tag columns edit in the Tagger, and the Cleaner's Path opens a folder
    // only on a row with a Path. The header and separators never act.
    for (const Case &k : cases)
        EXPECT_EQ(k.table->DoubleClickActionAt(k.column, k.row), k.action)
            << int(k.table->Mode()) << " " << k.column << "," << k.row;
}
