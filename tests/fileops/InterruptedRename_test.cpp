// What a killed rename run leaves behind (marked "~" temporaries, staging
// folders) is found, reported and finished by the next run; files of the
// user's that merely look like temporaries are never touched.

#include "core/AlbumTable.h"
#include "core/OperationFrame.h"
#include "fileops/InterruptedRename.h"
#include "fileops/RenameExecutor.h"
#include "fileops/RenameExecutorTree.h"
#include "platform/RenameMark.h"
#include "platform/RenameNoReplace.h"
#include "support/ScriptedFrontend.h"

#include <QFile>

#include <gtest/gtest.h>

#ifdef Q_OS_LINUX
#include <sys/xattr.h>
#endif

using namespace cq;
using cq::test::FilesOf;
using cq::test::FoldersOf;
using cq::test::ScriptedFrontend;
using cq::test::TempTree;

namespace {

// What the executor leaves when killed between its two renames: the file
// marked and under its "~" name.
void LeaveTemporary(const TempTree &tree, const QString &folder, const QString &oldName,
                    const QString &temporaryName, const QByteArray &content)
{
    tree.File(folder + "/" + oldName, content);
    ASSERT_TRUE(SetRenameMark(tree.Path(folder + "/" + oldName), {temporaryName, oldName}));
    ASSERT_TRUE(RenameNoReplace(tree.Path(folder + "/" + oldName),
                                tree.Path(folder + "/" + temporaryName)));
}

// The file system of the tree keeps our marks (extended attributes).
bool KeepsMarks(const TempTree &tree)
{
    const QString probe = tree.File("probe");
    const bool marks = SetRenameMark(probe, {"~probe", "probe"});
    QFile::remove(probe);
    return marks;
}

TEST(InterruptedRename, MarkedTemporariesGoWhereTheyWereHeadedOrBack)
{
    TempTree tree;
    if (!KeepsMarks(tree))
        GTEST_SKIP() << "no extended attributes here";
    // Headed for a free name.
    LeaveTemporary(tree, "start/A", "01_song.mp3", "~01 - Song.mp3", "a");
    // Its new name was taken meanwhile: back to the old one.
    LeaveTemporary(tree, "start/B", "02_two.mp3", "~02 - Two.mp3", "b");
    tree.File("start/B/02 - Two.mp3", "other b");
    // Both names taken: left as it is and reported.
    LeaveTemporary(tree, "start/C", "03_old.mp3", "~03.mp3", "c");
    tree.File("start/C/03.mp3", "other c");
    tree.File("start/C/03_old.mp3", "other c old");

    const InterruptedRenameLeftovers found = FindInterruptedRename(tree.Path("start"));
    EXPECT_EQ(found.temporaries.size(), 3);
    EXPECT_TRUE(found.stagingFolders.isEmpty());

    const InterruptedRenameOutcome outcome = FinishInterruptedRename(tree.Path("start"));
    EXPECT_EQ(outcome.filesFinished, 2);
    EXPECT_EQ(outcome.filesLeft, QStringList {tree.Path("start/C/~03.mp3")});
    EXPECT_EQ(FilesOf(tree),
              (QMap<QString, QByteArray> {
                  {"start/A/01 - Song.mp3", "a"},
                  {"start/B/02 - Two.mp3", "other b"},
                  {"start/B/02_two.mp3", "b"},
                  {"start/C/03.mp3", "other c"},
                  {"start/C/03_old.mp3", "other c old"},
                  {"start/C/~03.mp3", "c"},
              }));
    // A finished file keeps no mark.
    EXPECT_FALSE(ReadRenameMark(tree.Path("start/A/01 - Song.mp3"), nullptr));
    EXPECT_FALSE(ReadRenameMark(tree.Path("start/B/02_two.mp3"), nullptr));
}

TEST(InterruptedRename, FilesOfTheUserThatBeginWithATildeAreNeverRenamed)
{
    TempTree tree;
    if (!KeepsMarks(tree))
        GTEST_SKIP() << "no extended attributes here";
    tree.File("start/A/~notes.txt", "no mark");
    tree.File("start/A/~01 - Intro.mp3", "no mark either");
    // Marked, but no longer under the name the mark records (copied or
    // renamed by the user since): not ours to move.
    tree.File("start/A/~moved.mp3", "renamed since");
    ASSERT_TRUE(SetRenameMark(tree.Path("start/A/~moved.mp3"), {"~other.mp3", "other.mp3"}));
    // Marked with names that do not stay beside the file.
    ASSERT_TRUE(QFile::link(tree.Path("start/A/~notes.txt"), tree.Path("start/A/~link.mp3")));
#ifdef Q_OS_LINUX
    const struct
    {
        const char *file;
        QByteArray value;
    } forged[] = {
        {"start/A/~up.mp3", "~up.mp3/../../up.mp3"},
        {"start/A/~dots.mp3", "~dots.mp3/.."},
        {"start/A/~empty.mp3", "~empty.mp3/"},
        {"start/A/~noname.mp3", "~noname.mp3"},
    };
    for (const auto &f : forged) {
        const QString path = tree.File(f.file, "forged");
        tree.File(QString(f.file).replace("~", ""), "taken"); // so the old name would be used
        ASSERT_EQ(::lsetxattr(QFile::encodeName(path).constData(), "user.cq.rename",
                              f.value.constData(), size_t(f.value.size()), 0),
                  0);
    }
#endif
    const QMap<QString, QByteArray> before = FilesOf(tree);

    EXPECT_TRUE(FindInterruptedRename(tree.Path("start")).IsEmpty());
    const InterruptedRenameOutcome outcome = FinishInterruptedRename(tree.Path("start"));
    EXPECT_EQ(outcome.filesFinished, 0);
    EXPECT_TRUE(outcome.filesLeft.isEmpty());
    EXPECT_EQ(FilesOf(tree), before);
    EXPECT_TRUE(QFileInfo(tree.Path("start/A/~link.mp3")).isSymLink());
}

TEST(InterruptedRename, StagingFoldersEmptyIntoTheirBaseDeepestFirst)
{
    TempTree tree;
    tree.File("start/RENAMED ALBUMS/X/01.mp3", "staged x");
    tree.File("start/X/01.mp3", "x already there");
    tree.File("start/Artist/RENAMED ALBUMS/Y/a.mp3", "y");
    tree.File("start/RENAMED ALBUMS/M/RENAMED ALBUMS/Z/z.mp3", "z");
    tree.Folder("start/RENAMED ALBUMS/Empty/Levels");
    // A link named like a staging folder is never entered or emptied.
    tree.File("outside/RENAMED ALBUMS/keep.mp3", "outside");
    tree.Folder("start/Linked");
    ASSERT_TRUE(
        QFile::link(tree.Path("outside/RENAMED ALBUMS"), tree.Path("start/Linked/RENAMED ALBUMS")));

    EXPECT_EQ(FindInterruptedRename(tree.Path("start")).stagingFolders.size(), 3);
    // The search lets events run at each folder it meets, and a stop ends it
    // with what it found so far.
    int folders = 0;
    FindInterruptedRename(tree.Path("start"), [&folders] { return ++folders > 0; });
    EXPECT_GE(folders, 9);
    int calls = 0;
    EXPECT_TRUE(
        FindInterruptedRename(tree.Path("start"), [&calls] { return ++calls < 1; }).IsEmpty());
    EXPECT_EQ(calls, 1);
    const InterruptedRenameOutcome outcome = FinishInterruptedRename(tree.Path("start"));
    EXPECT_EQ(outcome.stagingEmptied, 3);
    EXPECT_TRUE(outcome.stagingLeft.isEmpty());
    EXPECT_EQ(outcome.keptAsCopies, QStringList {tree.Path("start/X/Копия 01.mp3")});
    EXPECT_EQ(FilesOf(tree),
              (QMap<QString, QByteArray> {
                  {"outside/RENAMED ALBUMS/keep.mp3", "outside"},
                  {"start/Artist/Y/a.mp3", "y"},
                  {"start/M/Z/z.mp3", "z"},
                  {"start/X/01.mp3", "x already there"},
                  {"start/X/Копия 01.mp3", "staged x"},
              }));
    for (const QString &folder : FoldersOf(tree))
        EXPECT_FALSE(folder.startsWith("start/") && folder.endsWith("RENAMED ALBUMS")
                     && !folder.startsWith("start/Linked"))
            << qPrintable(folder);

    // A start folder that is itself named so has its base outside: nothing
    // beneath it is a leftover.
    tree.File("RENAMED ALBUMS/A/01.mp3", "a");
    EXPECT_TRUE(FindInterruptedRename(tree.Path("RENAMED ALBUMS")).IsEmpty());
    FinishInterruptedRename(tree.Path("RENAMED ALBUMS"));
    EXPECT_TRUE(tree.Exists("RENAMED ALBUMS/A/01.mp3"));
}

TEST(InterruptedRename, NoteSaysHowManyAndWhere)
{
    InterruptedRenameLeftovers leftovers;
    leftovers.temporaries = {"/m/A/~1.mp3", "/m/A/~2.mp3", "/m/B/~3.mp3"};
    leftovers.stagingFolders = {"/m/RENAMED ALBUMS"};
    EXPECT_EQ(InterruptedRenameNote(leftovers),
              "Найдены следы прерванного переименования!\r\n"
              "Временных файлов \"~\" - 3, папок \"RENAMED ALBUMS\" - 1:\r\n"
              "/m/A\r\n/m/B\r\n/m/RENAMED ALBUMS\r\n"
              "Переименование сначала вернёт их на свои места.");
    for (int i = 0; i < 12; ++i)
        leftovers.stagingFolders << QStringLiteral("/m/%1/RENAMED ALBUMS").arg(i);
    EXPECT_TRUE(InterruptedRenameNote(leftovers).contains("\r\n...\r\n"));
}

// The rename run finishes leftovers first, also when no row is ticked, and
// its own file renames leave no mark behind.
TEST(InterruptedRename, RenameRunFinishesLeftoversFirst)
{
    TempTree tree;
    if (!KeepsMarks(tree))
        GTEST_SKIP() << "no extended attributes here";
    LeaveTemporary(tree, "start/A", "01_song.mp3", "~01 - Song.mp3", "a");
    tree.File("start/RENAMED ALBUMS/B/02.mp3", "b");
    tree.File("start/A/03_other.mp3", "c");

    AlbumTable table;
    table.SetupColumns(TableMode::Renamer);
    table.SetRowCount(3);
    table.SetCell(RenamerCol::Path, 1, tree.Path("start/A"));
    table.SetCell(RenamerCol::CurrentName, 1, "A");
    table.SetCell(RenamerCol::NewName, 1, "A");
    table.AddCheckBox(1, false);
    table.SetCell(RenamerCol::Path, 2, tree.Path("start/A/03_other.mp3"));
    table.SetCell(RenamerCol::NewName, 2, "03 - Other");
    table.AddCheckBox(2, false);
    table.AddNode(1, 2);
    table.SetStatusPanel(0, "1");

    OperationState state;
    ScriptedFrontend front;
    RenameRunResult result = RenameCheckedRows(table, tree.Path("start"), state, front);
    EXPECT_TRUE(result.ran);
    EXPECT_EQ(result.temporariesFinished, 1);
    ASSERT_EQ(front.Messages().size(), 1u);
    EXPECT_EQ(front.Messages().back().text,
              "Переименовано папок - 0\r\nПереименовано треков - 0\r\n"
              "Завершено переименование временных файлов \"~\" - 1");
    EXPECT_EQ(FilesOf(tree),
              (QMap<QString, QByteArray> {
                  {"start/A/01 - Song.mp3", "a"},
                  {"start/A/03_other.mp3", "c"},
                  {"start/B/02.mp3", "b"},
              }));

    // Nothing left and nothing ticked: only the message, no progress window.
    ScriptedFrontend idle;
    result = RenameCheckedRows(table, tree.Path("start"), state, idle);
    EXPECT_FALSE(result.ran);
    EXPECT_TRUE(idle.progressOpened.isEmpty());

    table.SetChecked(2, true);
    EXPECT_EQ(RenameFileRow(tree.Path("start/A/03_other.mp3"), "03 - Other"),
              RenameStatusRenamed());
    EXPECT_FALSE(ReadRenameMark(tree.Path("start/A/03 - Other.mp3"), nullptr));
    tree.File("start/A/04.mp3", "d");
    EXPECT_EQ(RenameFileRow(tree.Path("start/A/04.mp3"), "03 - Other"), RenameStatusFileExists());
    EXPECT_FALSE(ReadRenameMark(tree.Path("start/A/04.mp3"), nullptr));
}

// The command line: the scan tells about the leftovers before the question,
// and the run leaves none of them.
TEST(InterruptedRename, BatchRenameReportsThenFinishesLeftovers)
{
    TempTree tree;
    if (!KeepsMarks(tree))
        GTEST_SKIP() << "no extended attributes here";
    tree.File("start/Band - 2001 - Live/01 - One.mp3", "one");
    LeaveTemporary(tree, "start/Band - 2001 - Live", "02_Two.mp3", "~02 - Two.mp3", "two");
    tree.File("start/RENAMED ALBUMS/Band - 2001 - Live/03 - Three.mp3", "three");

    const cq::test::ProgramRun run = cq::test::Quillon({"--yes", "rename", tree.Path("start")});
    EXPECT_EQ(run.exitCode, 0) << qPrintable(run.err);
    const qsizetype note = run.err.indexOf("Найдены следы прерванного переименования!");
    ASSERT_GE(note, 0) << qPrintable(run.err);
    EXPECT_LT(note, run.err.indexOf("Продолжить?"));
    EXPECT_TRUE(run.err.contains("Временных файлов \"~\" - 1, папок \"RENAMED ALBUMS\" - 1"))
        << qPrintable(run.err);
    EXPECT_EQ(FilesOf(tree),
              (QMap<QString, QByteArray> {
                  {"start/Band - 2001 - Live/01 - One.mp3", "one"},
                  {"start/Band - 2001 - Live/02 - Two.mp3", "two"},
                  {"start/Band - 2001 - Live/03 - Three.mp3", "three"},
              }));
}

} // namespace
