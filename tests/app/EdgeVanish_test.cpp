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

class EdgeVanish : public ::testing::Test
{
protected:
    CueToolOptions Tool() const
    {
        CueToolOptions options;
        options.startFolder = tree.path("Music");
        return options;
    }
    // The row whose Path cell names the path; -1 when none does.
    int RowOf(int pathColumn, const QString &path) const
    {
        for (int row = 1; row <= table.lastRow(); ++row)
            if (table.cell(pathColumn, row) == QDir::toNativeSeparators(path))
                return row;
        ADD_FAILURE() << "no row for " << qPrintable(path);
        return -1;
    }
    // Moves a file or folder (relative to the tree) out of the start folder
    // "Music": it vanishes, but its bytes stay for the final comparison.
    void TakeAway(const QString &relative)
    {
        QDir().mkpath(tree.path("away"));
        ASSERT_TRUE(QDir().rename(tree.path(relative),
                                  tree.path("away/" + QString(relative).replace('/', '_'))));
    }

    // The first time the running operation yields (after its first item),
    // these paths leave; the operation is then answered Yes to its question.
    void TakeAwayMidRun(const QStringList &relatives)
    {
        takenMidRun = false;
        front.onProcessEvents = [this, relatives] {
            if (takenMidRun)
                return;
            takenMidRun = true;
            for (const QString &relative : relatives)
                TakeAway(relative);
        };
        front.script(true);
    }

    bool takenMidRun = false;
    SettingsModel settings;
    AlbumTable table;
    OperationState state;
    ScriptedFrontend front;
    OperationContext context {table, state, front};
    EdgeTree tree;
};

} // namespace

TEST_F(EdgeVanish, RenamerPassesOverRowsWhoseFileOrFolderIsGone)
{
    const QString album = QStringLiteral("Music/Band - 2001 - Live/");
    tree.file(album + "1 one.flac", SmallFlac() + "1");
    tree.file(album + "2 two.flac", SmallFlac() + "2");
    tree.file(album + "3 three.flac", SmallFlac() + "3");
    tree.file(album + "4 four.flac", SmallFlac() + "4");
    tree.file("Music/Band - 2002 - Gone/1 a.flac", SmallFlac() + "5");
    tree.file("Music/Band - 2003 - Stays/1 b.flac", SmallFlac() + "6");
    const auto before = tree.snapshot();

    table.SetupColumns(TableMode::Renamer);
    ASSERT_TRUE(
        RunRenamerScan(context, RenamerScanOptionsFrom(settings, tree.path("Music"))).ran());
    // Two albums to move under new names; one of them leaves before Execute.
    for (const QString &name : {QStringLiteral("Gone"), QStringLiteral("Stays")}) {
        const QString folder = tree.path(
            QStringLiteral("Music/Band - 200%1 - %2").arg(name == "Gone" ? 2 : 3).arg(name));
        const int row = RowOf(RenamerCol::Path, folder);
        table.SetCell(RenamerCol::NewName, row, QStringLiteral("Band - 2009 - ") + name + "!");
        table.SetChecked(row, true);
    }
    const int two = RowOf(RenamerCol::Path, tree.path(album + "2 two.flac"));
    const int three = RowOf(RenamerCol::Path, tree.path(album + "3 three.flac"));
    const int goneAlbum = RowOf(RenamerCol::Path, tree.path("Music/Band - 2002 - Gone"));
    const QString statusTwo = table.cell(RenamerCol::Status, two);

    TakeAway(album + "2 two.flac");
    ASSERT_TRUE(QFile::rename(tree.path(album + "3 three.flac"), tree.path(album + "3 three.bak")));
    TakeAway("Music/Band - 2002 - Gone");

    const RenameRunResult run = RenameCheckedRows(table, tree.path("Music"), state, front);
    EXPECT_EQ(run.renamedFiles, 3); // one, four and b
    EXPECT_EQ(run.renamedFolders, 1);
    EXPECT_FALSE(run.failed);
    EXPECT_EQ(table.cell(RenamerCol::Status, two), statusTwo);
    EXPECT_EQ(table.cell(RenamerCol::Status, three), statusTwo);
    EXPECT_TRUE(table.isChecked(two));
    EXPECT_NE(table.cell(RenamerCol::Status, goneAlbum), RenameStatusRenamed());

    EXPECT_TRUE(tree.exists("Music/Band - 2009 - Stays!/01 - b.flac"));
    EXPECT_FALSE(tree.exists("Music/Band - 2009 - Gone!"));
    EXPECT_FALSE(tree.exists("Music/Band - 2002 - Gone"));
    EXPECT_FALSE(tree.exists("Music/" + StagingFolderName()));
    EXPECT_TRUE(tree.exists(album + "3 three.bak"));
    EXPECT_EQ(EdgeTree::lost(before, tree.snapshot()), QStringList());
}

TEST_F(EdgeVanish, TaggerPassesOverAFileThatIsGoneAndWritesTheRest)
{
    const QString album = QStringLiteral("Music/Band - 2001 - Live/");
    tree.file(album + "01 - One.flac", SmallFlac() + "1");
    tree.file(album + "02 - Two.flac", SmallFlac() + "2");
    tree.file(album + "03 - Three.flac", SmallFlac() + "3");
    tree.file(album + "Disc.cue", "PERFORMER \"x\"\r\nFILE \"a.flac\" WAVE\r\n");

    table.SetupColumns(TableMode::Tagger);
    ASSERT_TRUE(RunTaggerScan(context, TaggerScanOptionsFrom(settings, tree.path("Music"))).ran());
    for (int row = 1; row <= table.lastRow(); ++row)
        if (table.rowKind(row) == RowKind::Track)
            table.SetChecked(row, true);
    const int two = RowOf(TaggerCol::Path, tree.path(album + "02 - Two.flac"));
    const int cue = RowOf(TaggerCol::Path, tree.path(album + "Disc.cue"));
    TakeAway(album + "02 - Two.flac");
    TakeAway(album + "Disc.cue");

    const Outcome summary = WriteCheckedTags(
        context, TaggerExecuteOptionsFrom(settings, tree.path("Music")));
    EXPECT_EQ(summary.done, 2);
    EXPECT_EQ(summary.failed, 0);
    for (const int row : {two, cue}) {
        EXPECT_TRUE(table.cell(TaggerCol::Status, row).isEmpty()) << row;
        EXPECT_TRUE(table.isChecked(row)) << row;
    }
    EXPECT_EQ(
        table.cell(TaggerCol::Status, RowOf(TaggerCol::Path, tree.path(album + "03 - Three.flac"))),
        TaggerStatusTagged());
    // Nothing was written in place of the files that left.
    EXPECT_FALSE(tree.exists(album + "02 - Two.flac"));
    EXPECT_FALSE(tree.exists(album + "Disc.cue"));
    EXPECT_EQ(tree.read("away/Music_Band - 2001 - Live_02 - Two.flac"), SmallFlac() + "2");
    EXPECT_EQ(front.messages().back().text,
              QStringLiteral("Выполнено!\r\nТэги в выбранные файлы записаны!"));
}

TEST_F(EdgeVanish, CleanerMarksAFileThatIsGoneNotFound)
{
    tree.file("Music/A/x.tmp", "x");
    tree.file("Music/A/y.tmp", "y");
    tree.file("Music/B/z.tmp", "z");
    tree.file("Music/B/01.flac", SmallFlac());
    CleanerOptions options;
    options.findMasks = {QStringLiteral("*.tmp")};
    options.delToRecycle = false;
    options.startFolder = tree.path("Music");
    ASSERT_EQ(SearchGarbageFiles(context, options).done, 3);
    TakeAway("Music/A/y.tmp");
    TakeAway("Music/B"); // a whole folder with a found file in it

    EXPECT_EQ(DeleteCheckedFiles(context, options).result, Outcome::Done);
    QMap<QString, QString> statuses;
    for (int row = 1; row <= table.lastRow(); ++row)
        if (!table.cell(CleanerCol::File, row).isEmpty())
            statuses[table.cell(CleanerCol::File, row)] = table.cell(CleanerCol::Status, row);
    EXPECT_EQ(statuses,
              (QMap<QString, QString> {{"x.tmp", CleanerStatusDeleted()},
                                       {"y.tmp", CleanerStatusNotFound()},
                                       {"z.tmp", CleanerStatusNotFound()}}));
    EXPECT_FALSE(tree.exists("Music/B"));
    EXPECT_EQ(tree.read("away/Music_B/01.flac"), SmallFlac());
    EXPECT_EQ(tree.read("away/Music_A_y.tmp"), "y");
}

TEST_F(EdgeVanish, ArrangementGoesOnWhenAnAlbumOrACoverLeavesMidRun)
{
    for (const QString &a : {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}) {
        tree.file("Music/" + a + "/01.flac", SmallFlac() + a.toUtf8());
        tree.file("Music/" + a + "/front.jpg", "front " + a.toUtf8());
        tree.file("Music/" + a + "/back.jpg", "back " + a.toUtf8());
    }
    const auto before = tree.snapshot();
    ArrangeOptions options;
    options.startFolder = tree.path("Music");
    options.kind(ArrangeKind::Covers) = {true, {"*.jpg"}, "Cover"};
    TakeAwayMidRun({"Music/B/front.jpg", "Music/C"});
    const Outcome outcome = ArrangeAllAlbums(context, options);
    EXPECT_EQ(outcome.result, Outcome::Done);
    EXPECT_EQ(outcome.done, 3) << "C was listed before it left";
    EXPECT_EQ(tree.read("Music/A/Cover/front.jpg"), "front A");
    EXPECT_EQ(tree.read("Music/B/Cover/back.jpg"), "back B");
    EXPECT_FALSE(tree.exists("Music/B/Cover/front.jpg"));
    EXPECT_FALSE(tree.exists("Music/C")) << "a folder that left is not made again";
    EXPECT_EQ(EdgeTree::lost(before, tree.snapshot()), QStringList());
}

// Sheets listed by the CUE tools that leave before their turn: not counted,
// not made again, and the run goes on.
TEST_F(EdgeVanish, CueToolsPassOverSheetsThatLeaveMidRun)
{
    const struct
    {
        const char *name;
        std::function<Outcome()> run;
    } tools[] = {
        {"case", [this] { return CorrectCueCaseInTree(context, Tool()); }},
        {"images", [this] { return CorrectCueImageNames(context, Tool()); }},
    };
    for (const auto &tool : tools) {
        SCOPED_TRACE(tool.name);
        QDir(tree.path("Music")).removeRecursively();
        QDir(tree.path("away")).removeRecursively();
        for (const QString &a : {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}) {
            tree.file("Music/" + a + "/Disc.flac", SmallFlac());
            tree.file("Music/" + a + "/Disc.cue", "performer \"x\"\r\nfile \"Old.flac\" wave\r\n");
        }
        const auto before = tree.snapshot();
        TakeAwayMidRun({"Music/B/Disc.cue", "Music/C"});
        const Outcome outcome = tool.run();
        EXPECT_EQ(outcome.result, Outcome::Done);
        EXPECT_EQ(outcome.done, 1);
        EXPECT_EQ(outcome.failed, 0);
        EXPECT_TRUE(takenMidRun);
        EXPECT_FALSE(tree.exists("Music/B/Disc.cue"));
        EXPECT_FALSE(tree.exists("Music/C"));
        EXPECT_EQ(tree.read("away/Music_B_Disc.cue"),
                  "performer \"x\"\r\nfile \"Old.flac\" wave\r\n");
        EXPECT_EQ(EdgeTree::lost(before, tree.snapshot()).size(), 1)
            << "only A's sheet was rewritten";
    }
}
