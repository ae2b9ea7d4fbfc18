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
    // Each entry is "name|type": the part before the first "|" becomes New name, and the rest
    // becomes Type.
    QStringList tracks;
};

// Row 0 is the header. Each album takes an album row, its track rows, then a separator. Trace for
// two albums with one track each: rows 1–2 and separator 3, then rows 4–5 and separator 6. The
// final SetRowCount(6) keeps rows 0..5, so the last separator is dropped.
AlbumTable MakeTable(const std::vector<AlbumSpec> &albums)
{
    AlbumTable table;
    table.SetupColumns(TableMode::Renamer);
    int row = 1;
    for (std::size_t a = 0; a < albums.size(); ++a) {
        const AlbumSpec &album = albums[a];
        const int span = int(album.tracks.size()) + 1;
        // The table is grown before each album's cells are written, with room for its separator
        // row.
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
    // Starts at 1 to skip the header. Separator rows have no checkbox and are not tested.
    for (int r = 1; r < table.RowCount(); ++r) {
        const bool yellow = table.Background(RenamerCol::NewName, r) == TableColors::Yellow;
        if (yellow)
            marked << r;
        if (table.HasCheckBox(r)) {
            EXPECT_EQ(table.IsChecked(r), !yellow) << "row " << r;
        }
    }
    return marked;
}

// Row traces: albums with no tracks sit at rows 1, 3, 5, 7. In the third case album A is row 1
// with tracks at rows 2–5. "01 - Intro" (.flac) and "01 - intro" (.mp3) differ in type.
// "Song|.FLAC" and "song|.flac" collide, so names and types are compared without regard to case.
// B's "01 - Intro|.flac" at row 7 does not collide with row 2.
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
        // With false, each kind of duplicate found adds one line to the frontend: the caption, ":
        // ", then the message.
        const DuplicateCheckResult result = CheckDuplicateNames(table, front, false);
        EXPECT_EQ(MarkedRows(table), c.marked);
        EXPECT_EQ(result.albums, c.albums_);
        EXPECT_EQ(result.tracks, c.tracks_);
        QStringList expected;
        if (c.albums_)
            expected << CaptionAttention() + QStringLiteral(": ") + AlbumDuplicatesMessage();
        if (c.tracks_)
            expected << CaptionAttention() + QStringLiteral(": ") + TrackDuplicatesMessage();
        EXPECT_EQ(front.Lines(), expected);
    }
}

TEST(DuplicateNames, OldMarksGoAndMessagesCanBeSwitchedOff)
{
    AlbumTable table = MakeTable({{"A", {"1|.mp3"}}, {"B", {"1|.mp3"}}});
    // Marks left over from an earlier check, one of them in another column; the check clears both
    // before marking anew.
    table.SetBackground(RenamerCol::NewName, 1, TableColors::Yellow); // from an earlier check
    table.SetBackground(RenamerCol::CurrentName, 3, TableColors::Yellow);
    ScriptedFrontend front;
    // With true no message is shown; the later empty Entries() confirms this.
    const DuplicateCheckResult result = CheckDuplicateNames(table, front, true);
    EXPECT_FALSE(result.albums);
    EXPECT_FALSE(result.tracks);
    EXPECT_TRUE(MarkedRows(table).isEmpty());
    EXPECT_TRUE(table.Background(RenamerCol::CurrentName, 3).IsNone());

    // Row 4 is album B's row (A is row 1, its track row 2, separator row 3). Renaming it "a"
    // collides with "A" without regard to case.
    table.SetCell(RenamerCol::NewName, 4, QStringLiteral("a"));
    EXPECT_TRUE(CheckDuplicateNames(table, front, true).albums);
    EXPECT_TRUE(front.Entries().empty());

    // Another layout is left alone.
    AlbumTable tagger;
    tagger.SetupColumns(TableMode::Tagger);
    // On a Tagger layout nothing is marked and false is returned.
    EXPECT_FALSE(MarkAlbumDuplicates(tagger));
}

TEST(DuplicateNames, ManyAlbumsOnlyTheCollidingPairMarked)
{
    std::vector<AlbumSpec> albums;
    // Each album spans three rows (album, one track, separator), so album i sits at row 1 + 3i.
    // The last album's new name differs from album 7's only in case.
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
        // Options come from the default settings model, with the temporary tree's root as the
        // start folder.
        return RunRenamerScan(m_context, RenamerScanOptionsFrom(m_settings, m_tree.Root()));
    }

    SettingsModel m_settings;
    AlbumTable m_table;
    OperationState m_state;
    ScriptedFrontend m_front;
    // Members are built in declaration order, and m_context takes references to the table, state
    // and frontend declared above it. Moving it above them would hand it objects not yet built.
    OperationContext m_context {m_table, m_state, m_front};
    TempTree m_tree;
};

TEST_F(RenamerCommand, AsksBeforeReplacingResultsAndCountsSheets)
{
    // Two album folders: Live, with an .ape image and its sheet, and Two, with one mp3. done
    // counts the albums (2), and CueCount counts the one sheet.
    m_tree.File(QStringLiteral("Band - 2001 - Live/Disc.ape"));
    m_tree.File(QStringLiteral("Band - 2001 - Live/Disc.cue"), "FILE \"Disc.ape\" WAVE\r\n");
    m_tree.File(QStringLiteral("Band - 2002 - Two/01 - A.mp3"));
    Outcome result = Scan();
    EXPECT_TRUE(result.Ran());
    EXPECT_EQ(result.done, 2);
    EXPECT_EQ(m_state.CueCount(), 1);
    // The table was empty before this first scan, so nothing was asked.
    EXPECT_TRUE(m_front.Questions().empty());
    EXPECT_FALSE(m_state.Busy());
    EXPECT_EQ(m_front.progressOpened, QStringList {ScanOperationText()});
    const int rows = m_table.RowCount();

    // A table with results: No keeps it as it is.
    m_tree.File(QStringLiteral("Band - 2003 - Three/01 - B.mp3"));
    // Script(false) answers the next question with No.
    m_front.Script(false);
    result = Scan();
    EXPECT_FALSE(result.Ran());
    EXPECT_EQ(m_table.RowCount(), rows);
    ASSERT_EQ(m_front.Questions().size(), 1u);
    EXPECT_EQ(m_front.Questions()[0].caption, CaptionRequest());
    EXPECT_EQ(m_front.Questions()[0].text, RescanQuestionText());
    EXPECT_EQ(m_front.Questions()[0].buttons, QuestionButtons::YesNo);

    // Yes scans again; the Tagger asks the same.
    m_front.Script(true);
    result = Scan();
    // Yes clears and rescans, now finding three album folders.
    EXPECT_EQ(result.done, 3);
    m_front.Script(false);
    // The Tagger scan asks the same question first, and No leaves both the Renamer table and its
    // mode as they were.
    EXPECT_FALSE(RunTaggerScan(m_context, TaggerScanOptionsFrom(m_settings, m_tree.Root())).Ran());
    EXPECT_EQ(m_table.Mode(), TableMode::Renamer);
}

} // namespace
