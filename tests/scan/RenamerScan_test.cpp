// The Scan command in Renamer mode called as the window calls it, and the
// duplicate checks on tables built by hand.

#include "core/AlbumTable.h"
#include "core/OperationFrame.h"
#include "core/SettingsModel.h"
#include "scan/DuplicateNames.h"
#include "scan/OptionsFromSettings.h"
#include "scan/RenamerScan.h"
#include "scan/TaggerScan.h"
#include "scan/ScanFrame.h"
#include "support/TempTree.h"
#include "support/ScriptedFrontend.h"

#include <gtest/gtest.h>

using namespace cq;
using cq::test::ScriptedFrontend;
using cq::test::TempTree;

namespace {

// A Renamer table of albums with the given new names, each album followed
// by its tracks as "name|type" entries.
struct AlbumSpec
{
    QString name;
    QStringList tracks;
};

AlbumTable MakeTable(const std::vector<AlbumSpec> &albums)
{
    AlbumTable table;
    table.SetupColumns(TableMode::Renamer);
    int row = 1;
    for (std::size_t a = 0; a < albums.size(); ++a) {
        const AlbumSpec &album = albums[a];
        const int span = int(album.tracks.size()) + 1;
        table.SetRowCount(row + span + 1);
        table.SetCell(RenamerCol::Path, row, QStringLiteral("/m/%1").arg(a));
        table.SetCell(RenamerCol::NewName, row, album.name);
        table.AddCheckBox(row, true);
        for (int t = 0; t < album.tracks.size(); ++t) {
            const int r = row + 1 + t;
            table.SetCell(RenamerCol::Path, r, QStringLiteral("/m/%1/%2").arg(a).arg(t));
            table.SetCell(RenamerCol::NewName, r, album.tracks[t].section(QLatin1Char('|'), 0, 0));
            table.SetCell(RenamerCol::Type, r, album.tracks[t].section(QLatin1Char('|'), 1));
            table.AddCheckBox(r, true);
        }
        table.AddNode(row, span);
        table.MakeSeparator(row + span);
        row += span + 1;
    }
    table.SetRowCount(row - 1);
    return table;
}

// Rows whose New name is yellow; their boxes must be off, all others on.
QList<int> MarkedRows(const AlbumTable &table)
{
    QList<int> marked;
    for (int r = 1; r < table.rowCount(); ++r) {
        const bool yellow = table.background(RenamerCol::NewName, r) == TableColors::Yellow;
        if (yellow)
            marked << r;
        if (table.hasCheckBox(r)) {
            EXPECT_EQ(table.isChecked(r), !yellow) << "row " << r;
        }
    }
    return marked;
}

TEST(DuplicateNames, MarksEveryMemberOfEachCollidingGroup)
{
    struct Case
    {
        const char *what;
        std::vector<AlbumSpec> albums;
        QList<int> marked;
        bool albums_, tracks_;
    } cases[] = {
        {"album names compared case-blind, Cyrillic too",
         {{"Группа - Альбом", {}}, {"ГРУППА - альбом", {}}, {"Other", {}}, {"группа - АЛЬБОМ", {}}},
         {1, 3, 7},
         true,
         false},
        {"two empty album names collide", {{"", {}}, {"x", {}}, {"", {}}}, {1, 5}, true, false},
        {"tracks by name and type within one album only",
         {{"A", {"01 - Intro|.flac", "01 - intro|.mp3", "01 - Song|.FLAC", "01 - song|.flac"}},
          {"B", {"01 - Intro|.flac"}}},
         {4, 5},
         false,
         true},
        {"empty track names of one type collide",
         {{"A", {"|.mp3", "|.mp3", "x|.mp3"}}},
         {2, 3},
         false,
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        AlbumTable table = MakeTable(c.albums);
        ScriptedFrontend front;
        const DuplicateCheckResult result = CheckDuplicateNames(table, front, false);
        EXPECT_EQ(MarkedRows(table), c.marked);
        EXPECT_EQ(result.albums, c.albums_);
        EXPECT_EQ(result.tracks, c.tracks_);
        QStringList expected;
        if (c.albums_)
            expected << CaptionAttention() + QStringLiteral(": ") + AlbumDuplicatesMessage();
        if (c.tracks_)
            expected << CaptionAttention() + QStringLiteral(": ") + TrackDuplicatesMessage();
        EXPECT_EQ(front.lines(), expected);
    }
}

TEST(DuplicateNames, OldMarksGoAndMessagesCanBeSwitchedOff)
{
    AlbumTable table = MakeTable({{"A", {"1|.mp3"}}, {"B", {"1|.mp3"}}});
    table.SetBackground(RenamerCol::NewName, 1, TableColors::Yellow); // from an earlier check
    table.SetBackground(RenamerCol::CurrentName, 3, TableColors::Yellow);
    ScriptedFrontend front;
    const DuplicateCheckResult result = CheckDuplicateNames(table, front, true);
    EXPECT_FALSE(result.albums);
    EXPECT_FALSE(result.tracks);
    EXPECT_TRUE(MarkedRows(table).isEmpty());
    EXPECT_TRUE(table.background(RenamerCol::CurrentName, 3).isNone());

    table.SetCell(RenamerCol::NewName, 4, QStringLiteral("a"));
    EXPECT_TRUE(CheckDuplicateNames(table, front, true).albums);
    EXPECT_TRUE(front.entries().empty());

    // Another layout is left alone.
    AlbumTable tagger;
    tagger.SetupColumns(TableMode::Tagger);
    EXPECT_FALSE(MarkAlbumDuplicates(tagger));
}

TEST(DuplicateNames, ManyAlbumsOnlyTheCollidingPairMarked)
{
    std::vector<AlbumSpec> albums;
    for (int i = 0; i < 20000; ++i)
        albums.push_back({QStringLiteral("Artist %1 - Album").arg(i), {QStringLiteral("01|.mp3")}});
    albums[19999].name = QStringLiteral("artist 7 - ALBUM");
    AlbumTable table = MakeTable(albums);
    EXPECT_TRUE(MarkAlbumDuplicates(table));
    EXPECT_EQ(MarkedRows(table), (QList<int> {1 + 7 * 3, 1 + 19999 * 3}));
}

class RenamerCommand : public ::testing::Test
{
protected:
    Outcome Scan()
    {
        return RunRenamerScan(context, RenamerScanOptionsFrom(settings, tree.root()));
    }

    SettingsModel settings;
    AlbumTable table;
    OperationState state;
    ScriptedFrontend front;
    OperationContext context {table, state, front};
    TempTree tree;
};

TEST_F(RenamerCommand, AsksBeforeReplacingResultsAndCountsSheets)
{
    tree.file(QStringLiteral("Band - 2001 - Live/Disc.ape"));
    tree.file(QStringLiteral("Band - 2001 - Live/Disc.cue"), "FILE \"Disc.ape\" WAVE\r\n");
    tree.file(QStringLiteral("Band - 2002 - Two/01 - A.mp3"));
    Outcome result = Scan();
    EXPECT_TRUE(result.ran());
    EXPECT_EQ(result.done, 2);
    EXPECT_EQ(state.cueCount(), 1);
    EXPECT_TRUE(front.questions().empty());
    EXPECT_FALSE(state.busy());
    EXPECT_EQ(front.progressOpened, QStringList {ScanOperationText()});
    const int rows = table.rowCount();

    // A table with results: No keeps it as it is.
    tree.file(QStringLiteral("Band - 2003 - Three/01 - B.mp3"));
    front.script(false);
    result = Scan();
    EXPECT_FALSE(result.ran());
    EXPECT_EQ(table.rowCount(), rows);
    ASSERT_EQ(front.questions().size(), 1u);
    EXPECT_EQ(front.questions()[0].caption, CaptionRequest());
    EXPECT_EQ(front.questions()[0].text, RescanQuestionText());
    EXPECT_EQ(front.questions()[0].buttons, QuestionButtons::YesNo);

    // Yes scans again; the Tagger asks the same.
    front.script(true);
    result = Scan();
    EXPECT_EQ(result.done, 3);
    front.script(false);
    EXPECT_FALSE(RunTaggerScan(context, TaggerScanOptionsFrom(settings, tree.root())).ran());
    EXPECT_EQ(table.mode(), TableMode::Renamer);
}

} // namespace
