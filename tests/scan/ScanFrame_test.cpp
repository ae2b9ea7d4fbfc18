/*
 * Tests RunScanFrame, which finds album folders under a start folder, lays out one block of rows
 * per album and hands each block to a ScanStep to fill. Around the filling it reports progress,
 * lets a stop request end the loop, and runs the end steps. RecordingStep counts the Prepare
 * calls. In FillAlbum it checks that albums arrive in order with their row already coloured and
 * iconed, then writes each path and the file's role name. The tests check the row layout, the
 * progress percents, stopping midway and the empty case.
 */
#include "core/AlbumTable.h"
#include "core/OperationFrame.h"
#include "scan/FileClass.h"
#include "scan/ScanFrame.h"
#include "support/TempTree.h"
#include "support/ScriptedFrontend.h"

#include <gtest/gtest.h>

#include <vector>

using namespace cq;
using cq::test::ScriptedFrontend;
using cq::test::TempTree;

namespace {

// Writes each file's name and role into its row, the folder into the album row.
class RecordingStep : public ScanStep
{
public:
    void Prepare() override { ++prepared; }
    void FillAlbum(AlbumTable &table, const ScanAlbum &album) override
    {
        // album.index must equal the number of albums seen so far, so albums are filled in order
        // starting at 0.
        EXPECT_EQ(album.index, int(seen.size()));
        // The frame colours the album row and sets its icon before handing the album to the step.
        EXPECT_EQ(table.Background(RenamerCol::Status, album.albumRow), TableColors::AlbumRow);
        EXPECT_EQ(table.Icon(album.albumRow), TableIcons::Album);
        seen.push_back(album.albumRow);
        table.SetCell(RenamerCol::Path, album.albumRow, album.folder);
        for (int i = 0; i < album.files.size(); ++i) {
            const int row = album.albumRow + 1 + i;
            table.SetCell(RenamerCol::Path, row, album.files[i]);
            table.SetCell(RenamerCol::Type, row,
                          FileRoleName(ClassifyFile(album.files[i], album.files, album.cueSheets)));
        }
    }
    int prepared = 0;
    std::vector<int> seen;
};

TEST(ScanFrame, LaysOutAlbumsWithSeparatorsAndSpans)
{
    TempTree t;
    t.File(QStringLiteral("A/1.flac"));
    t.File(QStringLiteral("A/2.flac"));
    t.File(QStringLiteral("B/Disc.ape"));
    t.File(QStringLiteral("B/Disc.cue"));
    t.File(QStringLiteral("C/x.mp3"));

    AlbumTable table;
    OperationState state;
    ScriptedFrontend front;
    RecordingStep step;
    const ScanOutcome out = RunScanFrame(table, state, front, t.Root(), step);

    EXPECT_EQ(step.prepared, 1);
    EXPECT_EQ(out.albumsFilled, 3);
    EXPECT_EQ(out.cueCount, 1);
    EXPECT_FALSE(out.stopped);
    // Layout trace: header 0; A at 1 with tracks 2–3 and separator 4; B at 5 with 6–7 and
    // separator 8; C at 9 with track 10, for 11 rows.
    EXPECT_EQ(step.seen, (std::vector<int> {1, 5, 9}));
    ASSERT_EQ(table.RowCount(), 11); // no separator after the last album
    EXPECT_EQ(table.Cell(RenamerCol::CurrentName, 0), QStringLiteral("Текущее имя"));

    const RowKind kinds[] = {RowKind::Header,    RowKind::Album, RowKind::Track, RowKind::Track,
                             RowKind::Separator, RowKind::Album, RowKind::Track, RowKind::Track,
                             RowKind::Separator, RowKind::Album, RowKind::Track};
    for (int r = 0; r < table.RowCount(); ++r)
        EXPECT_EQ(table.RowKindOf(r), kinds[r]) << "row " << r;
    EXPECT_EQ(table.AlbumSpan(1), 3);
    EXPECT_EQ(table.AlbumSpan(5), 3);
    EXPECT_EQ(table.AlbumSpan(9), 2);
    EXPECT_EQ(table.RowHeight(4), kSeparatorRowHeight);
    EXPECT_TRUE(table.IsMerged(8));
    // B's Disc.ape at row 6 has the same base name as Disc.cue, so it is an image.
    EXPECT_EQ(table.Cell(RenamerCol::Type, 6), QStringLiteral("image"));
    EXPECT_EQ(table.Cell(RenamerCol::Type, 7), QStringLiteral("cue"));
    EXPECT_EQ(table.Cell(RenamerCol::Type, 2), QStringLiteral("track"));

    // Progress by album position, then the end steps.
    EXPECT_EQ(front.progressOpened, QStringList {ScanOperationText()});
    // The first 0 comes before any album. Then each album reports its index out of three: 0, 33
    // and 67, rounded.
    EXPECT_EQ(front.percents, (std::vector<int> {0, 0, 33, 67}));
    EXPECT_EQ(front.progressCloses, 1);
    EXPECT_FALSE(state.Busy());
    EXPECT_EQ(state.OperationText(), QStringLiteral("..."));
    // Status panel 0 holds the number of album folders found.
    EXPECT_EQ(table.StatusPanel(0), QStringLiteral("3"));
    EXPECT_EQ(table.Selection(),
              (CellRect {RenamerCol::CurrentName, 1, RenamerCol::CurrentName, 1}));
}

TEST(ScanFrame, StopKeepsTheAlbumsAlreadyFilled)
{
    TempTree t;
    for (int i = 0; i < 4; ++i) {
        t.File(QStringLiteral("Album %1/1.mp3").arg(i));
        t.File(QStringLiteral("Album %1/2.mp3").arg(i));
    }
    AlbumTable table;
    OperationState state;
    ScriptedFrontend front;
    // Four yields of the folder search, then the one after the first album.
    front.onProcessEvents = [&] {
        if (front.processEventsCalls == 5)
            state.RequestStop();
    };
    RecordingStep step;
    const ScanOutcome out = RunScanFrame(table, state, front, t.Root(), step);

    EXPECT_TRUE(out.stopped);
    EXPECT_EQ(out.albumsFilled, 1);
    // The panel counts the four folders found, even though only one album was filled.
    EXPECT_EQ(table.StatusPanel(0), QStringLiteral("4"));
    // The first album is complete; the row for the next album is empty.
    EXPECT_EQ(table.AlbumSpan(1), 3);
    // Six rows: the header, the first album in rows 1–3, its separator in row 4, and row 5 for the
    // next album, left empty by the stop.
    EXPECT_EQ(table.RowKindOf(4), RowKind::Separator);
    EXPECT_EQ(table.RowCount(), 6);
    EXPECT_TRUE(table.Cell(RenamerCol::Path, 5).isEmpty());
    EXPECT_EQ(front.progressCloses, 1);
    EXPECT_FALSE(state.Running());
}

TEST(ScanFrame, NothingFoundStillRunsTheEndSteps)
{
    TempTree t;
    t.File(QStringLiteral("Docs/readme.txt"));
    AlbumTable table;
    // An old cell, so that the empty table afterwards shows the frame clears earlier rows even
    // when no album is found.
    table.SetCell(RenamerCol::Path, 1, QStringLiteral("/old/row"));
    OperationState state;
    ScriptedFrontend front;
    RecordingStep step;
    const ScanOutcome out = RunScanFrame(table, state, front, t.Root(), step);

    EXPECT_TRUE(out.albumFolders.isEmpty());
    EXPECT_TRUE(step.seen.empty());
    EXPECT_TRUE(table.IsEmpty());
    EXPECT_EQ(table.StatusPanel(0), QStringLiteral("0"));
    EXPECT_EQ(front.progressCloses, 1);
    EXPECT_FALSE(state.Busy());
}

} // namespace
