// Files and folders that change on disk between a scan and the Execute that
// follows it. Each executor reports (or passes over) the row whose file is
// gone and handles the rest; nothing else is lost, and no vanished path is
// made again.

#include "support/EdgeTree.h"

#include "core/AlbumTable.h"
#include "core/OperationFrame.h"
#include "core/SettingsModel.h"
#include "fileops/Cleaner.h"
#include "fileops/CueBatchTools.h"
#include "fileops/ContentArrangement.h"
#include "fileops/RenameExecutor.h"
#include "fileops/TaggerExecute.h"
#include "scan/OptionsFromSettings.h"
#include "scan/RenamerScan.h"
#include "scan/TaggerScan.h"
#include "support/ScriptedFrontend.h"

#include <QDir>
#include <QFile>

#include <functional>

#include <gtest/gtest.h>

using namespace cq;
using cq::test::EdgeTree;
using cq::test::ScriptedFrontend;
using cq::test::SmallFlac;

namespace {

// Fixture shared by every vanish test: one settings model, album table, operation state, scripted
// front end and temporary tree. m_context holds the table, state and front end, and is declared
// after them so they are built first.
class EdgeVanish : public ::testing::Test
{
protected:
    // Fresh CUE-tool options for each call, with only the start folder set to the tree's "Music".
    CueToolOptions Tool() const
    {
        CueToolOptions options;
        options.startFolder = m_tree.Path("Music");
        return options;
    }
    // The row whose Path cell names the path; -1 when none does.
    int RowOf(int pathColumn, const QString &path) const
    {
        // Rows are numbered from 1 up to LastRow inclusive. Path cells hold native separators, so
        // the path is converted before comparing. ADD_FAILURE marks the test failed but lets it go
        // on, and -1 is returned.
        for (int row = 1; row <= m_table.LastRow(); ++row)
            if (m_table.Cell(pathColumn, row) == QDir::toNativeSeparators(path))
                return row;
        ADD_FAILURE() << "no row for " << qPrintable(path);
        return -1;
    }
    // Moves a file or folder (relative to the tree) out of the start folder
    // "Music": it vanishes, but its bytes stay for the final comparison.
    void TakeAway(const QString &relative)
    {
        // The "away" folder is created on first use. The moved entry's slashes become underscores,
        // so "Music/A/y.tmp" lands at "away/Music_A_y.tmp". An ASSERT here leaves only this
        // helper, not the calling test.
        QDir().mkpath(m_tree.Path("away"));
        ASSERT_TRUE(QDir().rename(m_tree.Path(relative),
                                  m_tree.Path("away/" + QString(relative).replace('/', '_'))));
    }

    // The first time the running operation yields (after its first item),
    // these paths leave; the operation is then answered Yes to its question.
    void TakeAwayMidRun(const QStringList &relatives)
    {
        // Reset so that each run of the CUE-tools loop takes its paths away exactly once.
        m_takenMidRun = false;
        // The list is captured by value because the caller's braced list is a temporary.
        m_front.onProcessEvents = [this, relatives] {
            if (m_takenMidRun)
                return;
            m_takenMidRun = true;
            for (const QString &relative : relatives)
                TakeAway(relative);
        };
        m_front.Script(true);
    }

    // Set by the process-events hook; the CUE test checks it to prove the take-away really
    // happened during the run.
    bool m_takenMidRun = false;
    SettingsModel m_settings;
    AlbumTable m_table;
    OperationState m_state;
    ScriptedFrontend m_front;
    OperationContext m_context {m_table, m_state, m_front};
    EdgeTree m_tree;
};

} // namespace

TEST_F(EdgeVanish, RenamerPassesOverRowsWhoseFileOrFolderIsGone)
{
    const QString album = QStringLiteral("Music/Band - 2001 - Live/");
    m_tree.File(album + "1 one.flac", SmallFlac() + "1");
    m_tree.File(album + "2 two.flac", SmallFlac() + "2");
    m_tree.File(album + "3 three.flac", SmallFlac() + "3");
    m_tree.File(album + "4 four.flac", SmallFlac() + "4");
    m_tree.File("Music/Band - 2002 - Gone/1 a.flac", SmallFlac() + "5");
    m_tree.File("Music/Band - 2003 - Stays/1 b.flac", SmallFlac() + "6");
    const auto before = m_tree.Snapshot();

    m_table.SetupColumns(TableMode::Renamer);
    ASSERT_TRUE(
        RunRenamerScan(m_context, RenamerScanOptionsFrom(m_settings, m_tree.Path("Music"))).Ran());
    // Two albums to move under new names; one of them leaves before Execute.
    for (const QString &name : {QStringLiteral("Gone"), QStringLiteral("Stays")}) {
        const QString folder = m_tree.Path(
            QStringLiteral("Music/Band - 200%1 - %2").arg(name == "Gone" ? 2 : 3).arg(name));
        const int row = RowOf(RenamerCol::Path, folder);
        m_table.SetCell(RenamerCol::NewName, row, QStringLiteral("Band - 2009 - ") + name + "!");
        m_table.SetChecked(row, true);
    }
    // Rows are looked up while their files still exist. The status of track two is kept so the
    // test can check the executor left the cell untouched.
    const int two = RowOf(RenamerCol::Path, m_tree.Path(album + "2 two.flac"));
    const int three = RowOf(RenamerCol::Path, m_tree.Path(album + "3 three.flac"));
    const int goneAlbum = RowOf(RenamerCol::Path, m_tree.Path("Music/Band - 2002 - Gone"));
    const QString statusTwo = m_table.Cell(RenamerCol::Status, two);

    // Three ways to vanish: a file moved out, a file renamed in place to a new extension, and a
    // whole album folder moved out.
    TakeAway(album + "2 two.flac");
    ASSERT_TRUE(
        QFile::rename(m_tree.Path(album + "3 three.flac"), m_tree.Path(album + "3 three.bak")));
    TakeAway("Music/Band - 2002 - Gone");

    // Three files are expected to be renamed (one, four and b). Only the "Stays" album can be
    // renamed as a folder.
    const RenameRunResult run = RenameCheckedRows(m_table, m_tree.Path("Music"), m_state, m_front);
    EXPECT_EQ(run.renamedFiles, 3); // one, four and b
    EXPECT_EQ(run.renamedFolders, 1);
    EXPECT_FALSE(run.failed);
    EXPECT_EQ(m_table.Cell(RenamerCol::Status, two), statusTwo);
    EXPECT_EQ(m_table.Cell(RenamerCol::Status, three), statusTwo);
    EXPECT_TRUE(m_table.IsChecked(two));
    EXPECT_NE(m_table.Cell(RenamerCol::Status, goneAlbum), RenameStatusRenamed());

    EXPECT_TRUE(m_tree.Exists("Music/Band - 2009 - Stays!/01 - b.flac"));
    EXPECT_FALSE(m_tree.Exists("Music/Band - 2009 - Gone!"));
    EXPECT_FALSE(m_tree.Exists("Music/Band - 2002 - Gone"));
    // No staging folder may be left behind after the run.
    EXPECT_FALSE(m_tree.Exists("Music/" + StagingFolderName()));
    EXPECT_TRUE(m_tree.Exists(album + "3 three.bak"));
    // Lost compares the two snapshots; an empty list means no file content went missing.
    EXPECT_EQ(EdgeTree::Lost(before, m_tree.Snapshot()), QStringList());
}

TEST_F(EdgeVanish, TaggerPassesOverAFileThatIsGoneAndWritesTheRest)
{
    const QString album = QStringLiteral("Music/Band - 2001 - Live/");
    m_tree.File(album + "01 - One.flac", SmallFlac() + "1");
    m_tree.File(album + "02 - Two.flac", SmallFlac() + "2");
    m_tree.File(album + "03 - Three.flac", SmallFlac() + "3");
    m_tree.File(album + "Disc.cue", "PERFORMER \"x\"\r\nFILE \"a.flac\" WAVE\r\n");

    m_table.SetupColumns(TableMode::Tagger);
    ASSERT_TRUE(
        RunTaggerScan(m_context, TaggerScanOptionsFrom(m_settings, m_tree.Path("Music"))).Ran());
    // Only Track rows are ticked.
    for (int row = 1; row <= m_table.LastRow(); ++row)
        if (m_table.RowKindOf(row) == RowKind::Track)
            m_table.SetChecked(row, true);
    const int two = RowOf(TaggerCol::Path, m_tree.Path(album + "02 - Two.flac"));
    const int cue = RowOf(TaggerCol::Path, m_tree.Path(album + "Disc.cue"));
    // The track and the sheet leave after the scan has listed them.
    TakeAway(album + "02 - Two.flac");
    TakeAway(album + "Disc.cue");

    const Outcome summary = WriteCheckedTags(
        m_context, TaggerExecuteOptionsFrom(m_settings, m_tree.Path("Music")));
    // Two tracks are written, one and three; the vanished track counts as neither done nor failed.
    EXPECT_EQ(summary.done, 2);
    EXPECT_EQ(summary.failed, 0);
    for (const int row : {two, cue}) {
        EXPECT_TRUE(m_table.Cell(TaggerCol::Status, row).isEmpty()) << row;
        EXPECT_TRUE(m_table.IsChecked(row)) << row;
    }
    EXPECT_EQ(m_table.Cell(TaggerCol::Status,
                           RowOf(TaggerCol::Path, m_tree.Path(album + "03 - Three.flac"))),
              TaggerStatusTagged());
    // Nothing was written in place of the files that left.
    EXPECT_FALSE(m_tree.Exists(album + "02 - Two.flac"));
    EXPECT_FALSE(m_tree.Exists(album + "Disc.cue"));
    // The vanished track's bytes are still intact under its flattened name in "away".
    EXPECT_EQ(m_tree.Read("away/Music_Band - 2001 - Live_02 - Two.flac"), SmallFlac() + "2");
    // The closing message is the same one a run with nothing missing ends with.
    EXPECT_EQ(m_front.Messages().back().text,
              QStringLiteral("Выполнено!\r\nТэги в выбранные файлы записаны!"));
}

TEST_F(EdgeVanish, CleanerMarksAFileThatIsGoneNotFound)
{
    m_tree.File("Music/A/x.tmp", "x");
    m_tree.File("Music/A/y.tmp", "y");
    m_tree.File("Music/B/z.tmp", "z");
    m_tree.File("Music/B/01.flac", SmallFlac());
    CleanerOptions options;
    options.findMasks = {QStringLiteral("*.tmp")};
    options.delToRecycle = false;
    options.startFolder = m_tree.Path("Music");
    // The scan finds the three *.tmp files in A and B.
    ASSERT_EQ(SearchGarbageFiles(m_context, options).done, 3);
    TakeAway("Music/A/y.tmp");
    // B leaves with both z.tmp and 01.flac, so its found file vanishes along with its folder.
    TakeAway("Music/B"); // a whole folder with a found file in it

    EXPECT_EQ(DeleteCheckedFiles(m_context, options).result, Outcome::Done);
    // Statuses are keyed by the File cell; rows with an empty File cell are skipped.
    QMap<QString, QString> statuses;
    for (int row = 1; row <= m_table.LastRow(); ++row)
        if (!m_table.Cell(CleanerCol::File, row).isEmpty())
            statuses[m_table.Cell(CleanerCol::File, row)] = m_table.Cell(CleanerCol::Status, row);
    EXPECT_EQ(statuses,
              (QMap<QString, QString> {{"x.tmp", CleanerStatusDeleted()},
                                       {"y.tmp", CleanerStatusNotFound()},
                                       {"z.tmp", CleanerStatusNotFound()}}));
    // Deleting z.tmp must not recreate folder B.
    EXPECT_FALSE(m_tree.Exists("Music/B"));
    EXPECT_EQ(m_tree.Read("away/Music_B/01.flac"), SmallFlac());
    EXPECT_EQ(m_tree.Read("away/Music_A_y.tmp"), "y");
}

TEST_F(EdgeVanish, ArrangementGoesOnWhenAnAlbumOrACoverLeavesMidRun)
{
    for (const QString &a : {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}) {
        m_tree.File("Music/" + a + "/01.flac", SmallFlac() + a.toUtf8());
        m_tree.File("Music/" + a + "/front.jpg", "front " + a.toUtf8());
        m_tree.File("Music/" + a + "/back.jpg", "back " + a.toUtf8());
    }
    const auto before = m_tree.Snapshot();
    ArrangeOptions options;
    options.startFolder = m_tree.Path("Music");
    // Only cover arrangement is on: *.jpg files go into a "Cover" sub-folder.
    options.Kind(ArrangeKind::Covers) = {true, {"*.jpg"}, "Cover"};
    // After the first album is handled, B loses front.jpg and C leaves whole. The operation's
    // question is answered Yes.
    TakeAwayMidRun({"Music/B/front.jpg", "Music/C"});
    const Outcome outcome = ArrangeAllAlbums(m_context, options);
    EXPECT_EQ(outcome.result, Outcome::Done);
    // C was listed before it left, so it is still counted as done.
    EXPECT_EQ(outcome.done, 3) << "C was listed before it left";
    EXPECT_EQ(m_tree.Read("Music/A/Cover/front.jpg"), "front A");
    EXPECT_EQ(m_tree.Read("Music/B/Cover/back.jpg"), "back B");
    EXPECT_FALSE(m_tree.Exists("Music/B/Cover/front.jpg"));
    EXPECT_FALSE(m_tree.Exists("Music/C")) << "a folder that left is not made again";
    EXPECT_EQ(EdgeTree::Lost(before, m_tree.Snapshot()), QStringList());
}

// Sheets listed by the CUE tools that leave before their turn: not counted,
// not made again, and the run goes on.
TEST_F(EdgeVanish, CueToolsPassOverSheetsThatLeaveMidRun)
{
    // Each tool is wrapped in a std::function so both lambdas share one element type.
    const struct
    {
        const char *name;
        std::function<Outcome()> run;
    } tools[] = {
        {"case", [this] { return CorrectCueCaseInTree(m_context, Tool()); }},
        {"images", [this] { return CorrectCueImageNames(m_context, Tool()); }},
    };
    for (const auto &tool : tools) {
        SCOPED_TRACE(tool.name);
        // Both folders are wiped so the second tool starts from the same tree as the first.
        QDir(m_tree.Path("Music")).removeRecursively();
        QDir(m_tree.Path("away")).removeRecursively();
        for (const QString &a : {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}) {
            m_tree.File("Music/" + a + "/Disc.flac", SmallFlac());
            m_tree.File("Music/" + a + "/Disc.cue",
                        "performer \"x\"\r\nfile \"Old.flac\" wave\r\n");
        }
        const auto before = m_tree.Snapshot();
        // After the first sheet is handled, B's sheet and all of C leave.
        TakeAwayMidRun({"Music/B/Disc.cue", "Music/C"});
        const Outcome outcome = tool.run();
        EXPECT_EQ(outcome.result, Outcome::Done);
        // Only A's sheet is processed; B and C count neither as done nor as failed.
        EXPECT_EQ(outcome.done, 1);
        EXPECT_EQ(outcome.failed, 0);
        EXPECT_TRUE(m_takenMidRun);
        EXPECT_FALSE(m_tree.Exists("Music/B/Disc.cue"));
        EXPECT_FALSE(m_tree.Exists("Music/C"));
        EXPECT_EQ(m_tree.Read("away/Music_B_Disc.cue"),
                  "performer \"x\"\r\nfile \"Old.flac\" wave\r\n");
        // Rewriting A's sheet changes its bytes, so it is the one path Lost reports.
        EXPECT_EQ(EdgeTree::Lost(before, m_tree.Snapshot()).size(), 1)
            << "only A's sheet was rewritten";
    }
}
