// What a killed rename run leaves behind (marked "~" temporaries, staging
// folders) is found, reported and finished by the next run; files of the
// user's that merely look like temporaries are never touched.

#include "core/AlbumTable.h"
#include "core/OperationFrame.h"
#include "fileops/InterruptedRename.h"
#include "fileops/RenameExecutor.h"
#include "fileops/RenameExecutorTree.h"
#include "fileops/RunJournal.h"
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
using cq::test::KeepsMarks;
using cq::test::LeaveStagingFolder;
using cq::test::ScriptedFrontend;
using cq::test::StagingTrace;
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
    for (const char *staging : {"start/RENAMED ALBUMS", "start/Artist/RENAMED ALBUMS",
                                "start/RENAMED ALBUMS/M/RENAMED ALBUMS", "outside/RENAMED ALBUMS"})
        LeaveStagingFolder(tree, staging);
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
    LeaveStagingFolder(tree, "RENAMED ALBUMS");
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
    LeaveStagingFolder(tree, "start/RENAMED ALBUMS");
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
// the dry run counts what finishing them changes, and the run leaves none of
// them; alike for a staging folder known from its mark and one known only
// from the journal (a file system without marks, or a run killed between
// making the folder and marking it).
TEST(InterruptedRename, BatchRenameReportsCountsThenFinishesLeftovers)
{
    for (const StagingTrace trace : {StagingTrace::Mark, StagingTrace::Journal}) {
        SCOPED_TRACE(trace == StagingTrace::Mark ? "marked" : "journalled");
        TempTree tree;
        if (!KeepsMarks(tree))
            GTEST_SKIP() << "no extended attributes here";
        tree.File("start/Band - 2001 - Live/01 - One.mp3", "one");
        LeaveTemporary(tree, "start/Band - 2001 - Live", "02_Two.mp3", "~02 - Two.mp3", "two");
        LeaveStagingFolder(tree, "start/RENAMED ALBUMS", trace);
        tree.File("start/RENAMED ALBUMS/Band - 2001 - Live/03 - Three.mp3", "three");
        // The scan ticks this track for a new name, but the run finishes the
        // staging folder first and meets the track no more where it was.
        tree.File("start/RENAMED ALBUMS/Solo - 1990 - First/01_Intro.mp3", "intro");
        tree.Folder("start/RENAMED ALBUMS/Failed - 1980 - Album/CD1");
        const QMap<QString, QByteArray> before = FilesOf(tree);

        // The temporary, the file that joins its album's folder and the album
        // that moves whole; the folder that holds nothing is removed.
        const cq::test::ProgramRun dry = cq::test::Quillon(
            {"--dry-run", "rename", tree.Path("start")});
        EXPECT_EQ(dry.exitCode, 0) << qPrintable(dry.err);
        EXPECT_TRUE(dry.err.contains("dry run: 3 would change; nothing was changed"))
            << qPrintable(dry.err);
        EXPECT_TRUE(dry.err.contains("Временных файлов \"~\" - 1, папок \"RENAMED ALBUMS\" - 1"))
            << qPrintable(dry.err);
        EXPECT_EQ(FilesOf(tree), before);
        EXPECT_TRUE(tree.Exists("start/RENAMED ALBUMS/Failed - 1980 - Album/CD1"));

        const cq::test::ProgramRun run = cq::test::Quillon({"--yes", "rename", tree.Path("start")});
        EXPECT_EQ(run.exitCode, 0) << qPrintable(run.err);
        const qsizetype note = run.err.indexOf("Найдены следы прерванного переименования!");
        ASSERT_GE(note, 0) << qPrintable(run.err);
        EXPECT_LT(note, run.err.indexOf("Продолжить?"));
        EXPECT_EQ(FilesOf(tree),
                  (QMap<QString, QByteArray> {
                      {"start/Band - 2001 - Live/01 - One.mp3", "one"},
                      {"start/Band - 2001 - Live/02 - Two.mp3", "two"},
                      {"start/Band - 2001 - Live/03 - Three.mp3", "three"},
                      {"start/Solo - 1990 - First/01_Intro.mp3", "intro"},
                  }));
        EXPECT_FALSE(tree.Exists("start/RENAMED ALBUMS"));

        // Nothing is left to finish: only the track, now in its album.
        const cq::test::ProgramRun again = cq::test::Quillon(
            {"--dry-run", "rename", tree.Path("start")});
        EXPECT_TRUE(again.err.contains("dry run: 1 would change;")) << qPrintable(again.err);
        EXPECT_FALSE(again.err.contains("Найдены следы")) << qPrintable(again.err);
    }
}

// A folder of the user's that bears the staging folder's name, beside the
// albums a rename renames or in their base folder (where the run would stage
// them) or where the run renames nothing: never emptied, never reported as a
// leftover, never counted; an album whose staging folder it would be is
// refused and the summary says why.
TEST(InterruptedRename, FolderOfTheUserNamedLikeTheStagingFolderStaysAsItIs)
{
    const struct
    {
        const char *name;
        const char *userFolder;
        const char *track;
        const char *dryRun;
        QStringList renamed; // files after the run, outside the user's folder
        const char *summary;
    } cases[] = {
        {"beside a renamed album",
         "start/Artist/RENAMED ALBUMS",
         "start/Artist/1999 - Album/01_first.mp3",
         "dry run: 2 would change; nothing was changed",
         {"start/Artist - 1999 - Album/01 - first.mp3"},
         "Переименовано папок - 1 Переименовано треков - 1"},
        {"in the albums' base folder",
         "start/RENAMED ALBUMS",
         "start/Artist/1999 - Album/01_first.mp3",
         "dry run: 1 would change, 1 would be refused; nothing was changed",
         {"start/Artist/1999 - Album/01 - first.mp3"},
         "Переименовано треков - 1 Папка не создана переименованием, альбомы рядом с ней не "
         "перемещены: "},
        {"nothing to rename",
         "start/RENAMED ALBUMS",
         "start/Band - 2001 - Live/01 - first.mp3",
         "dry run: 0 would change; nothing was changed",
         {"start/Band - 2001 - Live/01 - first.mp3"},
         "Нет отмеченных для переименования позиций!"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TempTree tree;
        const QString user = c.userFolder;
        tree.File(user + "/notes.txt", "the user's notes");
        tree.File(user + "/Scans/cover.jpg", "the user's cover");
        tree.File(user + "/Band - 2001 - Live/RENAMED ALBUMS/deeper.txt", "deeper");
        tree.File(c.track, "first");
        const QMap<QString, QByteArray> before = FilesOf(tree);

        const cq::test::ProgramRun dry = cq::test::Quillon(
            {"--dry-run", "rename", tree.Path("start")});
        EXPECT_TRUE(dry.err.contains(c.dryRun)) << qPrintable(dry.err);
        EXPECT_FALSE(dry.err.contains("Найдены следы")) << qPrintable(dry.err);
        EXPECT_EQ(FilesOf(tree), before);

        const cq::test::ProgramRun run = cq::test::Quillon({"--yes", "rename", tree.Path("start")});
        EXPECT_FALSE(run.err.contains("Найдены следы")) << qPrintable(run.err);
        EXPECT_TRUE(run.err.contains(c.summary)) << qPrintable(run.err);
        QMap<QString, QByteArray> expected;
        for (auto it = before.begin(); it != before.end(); ++it)
            if (it.key().startsWith(user + "/"))
                expected.insert(it.key(), it.value());
        for (const QString &file : c.renamed)
            expected.insert(file, "first");
        EXPECT_EQ(FilesOf(tree), expected);
    }
}

// Which folders bearing the staging folder's name are ours: the marked ones,
// and those the journals show made by a rename run and not removed or moved
// away since. Only they are found and emptied into their base folder.
TEST(InterruptedRename, StagingFoldersOfOursAreToldByMarkOrJournal)
{
    TempTree tree;
    const auto staging = [&tree](const QString &base) {
        return tree.Path("start/" + base + "/RENAMED ALBUMS");
    };
    const auto made = [](RunJournal &journal, const QString &path, bool done) {
        const int change = journal.FolderMade(path);
        ASSERT_GE(change, 0);
        if (done)
            journal.Done(change);
    };
    {
        RunJournal run(QStringLiteral("rename"), tree.Path("start"));
        made(run, staging("journalled"), true);
        made(run, staging("removed"), true);
        const int removed = run.FolderRemoved(staging("removed"));
        run.Done(removed);
        made(run, staging("not made"), false); // mkdir failed: the run went on
        made(run, staging("removed later"), true);
        made(run, staging("moved"), true);
        made(run, staging("killed before done"), false); // the run ends here
    }
    {
        RunJournal later(QStringLiteral("rename"), tree.Path("start"));
        later.Done(later.FolderRemoved(staging("removed later")));
        later.Done(later.Renamed(staging("moved"), staging("moved here")));
    }
    {
        RunJournal other(QStringLiteral("arrange"), tree.Path("start"));
        made(other, staging("other command"), true);
    }
    const bool marks = KeepsMarks(tree);
    if (marks)
        LeaveStagingFolder(tree, "start/marked/RENAMED ALBUMS", StagingTrace::Mark);
    QStringList bases = {"journalled",         "removed",       "not made",
                         "removed later",      "moved",         "moved here",
                         "killed before done", "other command", "user's own"};
    if (marks)
        bases << "marked";
    for (const QString &base : bases)
        tree.File("start/" + base + "/RENAMED ALBUMS/Album/01.mp3", base.toUtf8());

    QStringList ours = {staging("journalled"), staging("moved here"),
                        staging("killed before done")};
    if (marks)
        ours << staging("marked");
    ours.sort();
    QStringList found = FindInterruptedRename(tree.Path("start")).stagingFolders;
    found.sort();
    EXPECT_EQ(found, ours);

    const InterruptedRenameOutcome outcome = FinishInterruptedRename(tree.Path("start"));
    EXPECT_EQ(outcome.stagingEmptied, ours.size());
    for (const QString &base : bases) {
        const bool isOurs = ours.contains(staging(base));
        EXPECT_EQ(tree.Read("start/" + base + "/Album/01.mp3"), isOurs ? base.toUtf8() : "")
            << qPrintable(base);
        EXPECT_EQ(tree.Read("start/" + base + "/RENAMED ALBUMS/Album/01.mp3"),
                  isOurs ? "" : base.toUtf8())
            << qPrintable(base);
        EXPECT_EQ(tree.Exists("start/" + base + "/RENAMED ALBUMS"), !isOurs) << qPrintable(base);
    }
}

} // namespace
