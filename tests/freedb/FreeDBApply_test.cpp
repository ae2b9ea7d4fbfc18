// A chosen match carried into the album table without the window: the album
// row and its track rows in Renamer mode (fields, new names, statuses) and
// in Tagger mode (values and their yellow marks).

#include "core/AlbumTable.h"
#include "core/RowRules.h"
#include "core/TableLayout.h"
#include "freedb/FreeDBApply.h"

#include <gtest/gtest.h>

using namespace cq;

namespace {

using V = FreeDBGridValues;

struct TrackRow
{
    QString current, type, mask;
};

// Row 1 the album "Old", its track rows below it, every box ticked.
AlbumTable AlbumOf(TableMode mode, const std::vector<TrackRow> &tracks)
{
    AlbumTable table;
    table.SetupColumns(mode);
    table.SetRowCount(2 + int(tracks.size()));
    table.SetCell(NameColumn(mode), 1, QStringLiteral("Old"));
    table.SetCell(PathColumn(mode), 1, QStringLiteral("/m/Old"));
    table.AddCheckBox(1, true);
    for (int i = 0; i < int(tracks.size()); ++i) {
        const int row = 2 + i;
        const TrackRow &t = tracks[std::size_t(i)];
        table.SetCell(NameColumn(mode), row, t.current);
        table.SetCell(TypeColumn(mode), row, t.type);
        table.SetCell(PathColumn(mode), row, QStringLiteral("/m/Old/") + t.current + t.type);
        if (mode == TableMode::Renamer)
            table.SetCell(RenamerCol::Mask, row, t.mask);
        table.AddCheckBox(row, true);
    }
    table.AddNode(1, 1 + int(tracks.size()));
    return table;
}

FreeDBApplyTarget Target(AlbumKind kind, int tracks)
{
    FreeDBApplyTarget target {1, {}, kind};
    for (int i = 0; i < tracks; ++i)
        target.trackRows.push_back(2 + i);
    return target;
}

FreeDBApplyOptions WordCase()
{
    FreeDBApplyOptions options;
    options.name.normaliser.caseMode = CaseWords;
    options.albumTemplate = QStringLiteral("%B - %Y - %A");
    return options;
}

TEST(FreeDBApplyRenamer, TracksGetFieldsNewNamesAndStatuses)
{
    AlbumTable t = AlbumOf(TableMode::Renamer,
                           {{"01", ".flac", "%N - %T"}, {"02 - Song Two", ".flac", "%N - %T"}});
    const std::vector<V> grid {{"01", "song one", "singer a", "99", "hits: live", "Pop"},
                               {"02", "song two", "singer b", "99", "hits: live", "Pop"}};
    ASSERT_TRUE(ApplyFreeDBMatch(t, Target(AlbumKind::Tracks, 2), grid, WordCase()));

    // The album row: normalised fields, the year completed, no colon in a name.
    EXPECT_EQ(t.Cell(RenamerCol::Artist, 1), "Singer A");
    EXPECT_EQ(t.Cell(RenamerCol::Album, 1), "Hits_ Live");
    EXPECT_EQ(t.Cell(RenamerCol::Year, 1), "1999");
    EXPECT_EQ(t.Cell(RenamerCol::NewName, 1), "Singer A - 1999 - Hits_ Live");

    const QStringList names {"01 - Song One", "02 - Song Two"};
    for (int k = 0; k < 2; ++k) {
        EXPECT_EQ(t.Cell(RenamerCol::NewName, 2 + k), names[k]);
        EXPECT_EQ(t.Cell(RenamerCol::Number, 2 + k), grid[std::size_t(k)].Number);
        EXPECT_EQ(t.Cell(RenamerCol::Title, 2 + k), names[k].mid(5));
    }
    // Statuses against the Current name: rows 1 and 2 need a rename, row 3
    // already carries its new name.
    for (const auto &[row, ok] : {std::pair {1, false}, {2, false}, {3, true}}) {
        EXPECT_EQ(t.Cell(RenamerCol::Status, row), ok ? StatusNameOk() : StatusNeedRename()) << row;
        EXPECT_EQ(t.Background(RenamerCol::Status, row),
                  ok ? NameStatusColors::Ok : NameStatusColors::NeedRename)
            << row;
        EXPECT_EQ(t.IsChecked(row), !ok) << row;
    }
}

TEST(FreeDBApplyRenamer, ImageKeepsNumberAndTitleAndGetsNoTypeSuffix)
{
    AlbumTable t = AlbumOf(TableMode::Renamer,
                           {{"image", ".ape", "%B - %A"}, {"image", ".cue", "%B - %A"}});
    t.SetCell(RenamerCol::Number, 3, QStringLiteral("07"));
    t.SetCell(RenamerCol::Title, 3, QStringLiteral("kept"));
    const V row {"", "", "Band", "2001", "Hits", "Pop"};
    ASSERT_TRUE(ApplyFreeDBMatch(t, Target(AlbumKind::Image, 2), {row, row}, WordCase()));
    EXPECT_EQ(t.Cell(RenamerCol::NewName, 2), "Band - Hits");
    EXPECT_EQ(t.Cell(RenamerCol::NewName, 3), "Band - Hits");
    EXPECT_EQ(t.Cell(RenamerCol::Number, 3), "07");
    EXPECT_EQ(t.Cell(RenamerCol::Title, 3), "kept");
}

TEST(FreeDBApplyTagger, ValuesAndMarks)
{
    AlbumTable t = AlbumOf(TableMode::Tagger, {{"01", ".mp3", {}}, {"02", ".mp3", {}}});
    // An album value that is fine keeps its colour; a track value that is
    // fine loses an earlier mark.
    t.SetBackground(TaggerCol::Artist, 1, TableColors::MoneyGreen);
    t.SetBackground(TaggerCol::Title, 2, TableColors::Yellow);
    const std::vector<V> grid {{"01", "song one", "band a/b\\c", "99", "hits", "Pop"}, {}};
    ASSERT_TRUE(ApplyFreeDBMatch(t, Target(AlbumKind::Tracks, 2), grid, WordCase()));

    // Album row: path characters replaced (a backslash stays), normalised,
    // the year completed.
    EXPECT_EQ(t.Cell(TaggerCol::Artist, 1), "Band A_B\\C");
    EXPECT_EQ(t.Cell(TaggerCol::Album, 1), "Hits");
    EXPECT_EQ(t.Cell(TaggerCol::Year, 1), "1999");
    EXPECT_EQ(t.Cell(TaggerCol::Genre, 1), "Pop");
    EXPECT_EQ(t.Background(TaggerCol::Artist, 1), TableColors::MoneyGreen);
    // Track row: name characters replaced; only the title is normalised.
    EXPECT_EQ(t.Cell(TaggerCol::Number, 2), "01");
    EXPECT_EQ(t.Cell(TaggerCol::Title, 2), "Song One");
    EXPECT_EQ(t.Cell(TaggerCol::Artist, 2), "band a_b_c");
    EXPECT_EQ(t.Cell(TaggerCol::Album, 2), "hits");
    EXPECT_EQ(t.Cell(TaggerCol::Year, 2), "99");
    EXPECT_TRUE(t.Background(TaggerCol::Title, 2).IsNone());
    // A row without a FreeDB track: every value empty and yellow.
    for (int column : {TaggerCol::Number, TaggerCol::Title, TaggerCol::Artist, TaggerCol::Album,
                       TaggerCol::Year, TaggerCol::Genre}) {
        EXPECT_TRUE(t.Cell(column, 3).isEmpty()) << column;
        EXPECT_EQ(t.Background(column, 3), TableColors::Yellow) << column;
    }
    // Tagger rows keep their boxes and get no status.
    EXPECT_TRUE(t.IsChecked(2));
    EXPECT_TRUE(t.Cell(TaggerCol::Status, 2).isEmpty());
}

TEST(FreeDBApplyTagger, VariousArtistsOnAnImageIsMarkedOnEveryRow)
{
    AlbumTable t = AlbumOf(TableMode::Tagger, {{"image", ".ape", {}}});
    const V row {"", "", "Various Artists", "2001", "Hits", "Pop"};
    ASSERT_TRUE(ApplyFreeDBMatch(t, Target(AlbumKind::Image, 1), {row}, WordCase()));
    for (const int r : {1, 2})
        EXPECT_EQ(t.Background(TaggerCol::Artist, r), TableColors::Yellow) << r;
    EXPECT_EQ(t.Background(TaggerCol::Title, 2), TableColors::Yellow);
    EXPECT_TRUE(t.Background(TaggerCol::Album, 2).IsNone());
}

TEST(FreeDBApply, RefusedWithoutAlbumDataOrOutsideRenamerAndTagger)
{
    const std::vector<V> filled {{"01", "One", "Band", "2001", "Hits", "Pop"}};
    const std::vector<V> noArtist {{"01", "One", "", "2001", "Hits", "Pop"}};
    struct Case
    {
        AlbumKind kind;
        bool listed;
        std::vector<V> grid;
        bool applicable;
    } cases[] = {
        {AlbumKind::Tracks, true, filled, true},   {AlbumKind::Image, true, filled, true},
        {AlbumKind::Tracks, false, filled, false}, {AlbumKind::Tracks, true, noArtist, false},
        {AlbumKind::Tracks, true, {}, false},      {AlbumKind::Missing, true, filled, false},
        {AlbumKind::Unknown, true, filled, false}, {AlbumKind::None, true, filled, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FreeDBApplicable(c.kind, c.listed, c.grid), c.applicable)
            << int(c.kind) << c.listed << c.grid.size();

    // The Cleaner layout and a target outside the table are left alone.
    AlbumTable cleaner;
    cleaner.SetupColumns(TableMode::Cleaner);
    cleaner.SetRowCount(3);
    EXPECT_FALSE(ApplyFreeDBMatch(cleaner, Target(AlbumKind::Tracks, 1), filled, WordCase()));
    EXPECT_TRUE(cleaner.Cell(CleanerCol::Status, 1).isEmpty());
    AlbumTable renamer = AlbumOf(TableMode::Renamer, {{"01", ".mp3", "%N"}});
    FreeDBApplyTarget outside = Target(AlbumKind::Tracks, 1);
    outside.albumRow = -1;
    EXPECT_FALSE(ApplyFreeDBMatch(renamer, outside, filled, WordCase()));
    EXPECT_TRUE(renamer.Cell(RenamerCol::NewName, 2).isEmpty());
}

} // namespace
