// The journal of a run: written ahead of each change, read back whole lines
// only, numbered runs of which the newest are kept, and which runs stand
// undone.

#include "fileops/RunJournal.h"
#include "fileops/UndoRun.h"
#include "platform/AtomicFile.h"
#include "platform/FolderChanges.h"
#include "platform/RenameNoReplace.h"
#include "support/TempTree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using cq::test::TempTree;

namespace {

// One run of the command that makes a folder under the tree, recorded in a
// journal in the tree's "journal" folder that keeps `keep` runs.
int MakeFolderRun(const TempTree &tree, const QString &name, int keep = cq::kJournalsKept)
{
    // Each call writes its own journal into the same "journal" folder, so repeated calls give
    // consecutive numbers, which the pruning test relies on.
    cq::RunJournal journal(QStringLiteral("arrange"), tree.Root(), 0, tree.Path("journal"), keep);
    const cq::JournalScope scope(&journal);
    EXPECT_TRUE(cq::MakeFolder(tree.Path(name)));
    // The number is read while the journal is still alive, before the scope and journal are
    // destroyed at the end of the function.
    return journal.Number();
}

// Turns the runs into their numbers as text, so that a failed list comparison prints something
// readable.
QStringList Numbers(const std::vector<cq::JournalRun> &runs)
{
    QStringList out;
    for (const cq::JournalRun &run : runs)
        out << QString::number(run.number);
    return out;
}

TEST(RunJournal, RecordsEachChangeBeforeAndDoneAfterAndReadsItBack)
{
    TempTree tree;
    tree.File("a.txt", "abc");
    {
        // The journal's arguments are the command name, the folder the run works in, the 0 that
        // the test reads back as `run.undoes`, and the folder that holds the journal files. The
        // default count of kept runs applies.
        cq::RunJournal journal(QStringLiteral("rename"), tree.Root(), 0, tree.Path("journal"));
        const cq::JournalScope scope(&journal);
        ASSERT_TRUE(cq::MakeFolder(tree.Path("New")));
        ASSERT_TRUE(cq::RenameNoReplace(tree.Path("a.txt"), tree.Path("New/b\tc.txt")));
        // "gone" does not exist, so this rename fails, but its record was already written ahead.
        // It reads back as change 2 with `done` false.
        EXPECT_FALSE(cq::RenameNoReplace(tree.Path("gone"), tree.Path("x")));
        // "New" now holds "b\tc.txt", so the removal is refused. The expected count of three
        // changes shows that no record is written for it.
        EXPECT_FALSE(cq::RemoveFolderIfEmpty(tree.Path("New")));
    }
    // The journal is read only after the block above has ended, so the `RunJournal` object and its
    // scope are gone and the file is complete.
    const std::vector<cq::JournalRun> runs = cq::ReadJournals(tree.Path("journal"));
    ASSERT_EQ(runs.size(), 1u);
    const cq::JournalRun &run = runs[0];
    EXPECT_EQ(run.number, 1);
    EXPECT_EQ(run.command, "rename");
    EXPECT_EQ(run.folder, tree.Root());
    EXPECT_EQ(run.undoes, 0);
    // The failed rename was recorded ahead and never done; a folder that is
    // not empty is not even tried.
    ASSERT_EQ(run.changes.size(), 3u);
    EXPECT_EQ(run.changes[0].kind, "folder-made");
    EXPECT_TRUE(run.changes[0].done);
    EXPECT_EQ(run.changes[1].kind, "renamed");
    EXPECT_EQ(run.changes[1].target, tree.Path("New/b\tc.txt")) << "a tab in a name survives";
    // The 3 matches the three bytes of "abc", the renamed file.
    EXPECT_TRUE(run.changes[1].extra.startsWith("f 3 "));
    EXPECT_EQ(run.changes[2].path, tree.Path("gone"));
    EXPECT_FALSE(run.changes[2].done);
    // Two records are done: the folder made and the first rename. The failed rename's intent is
    // counted out.
    EXPECT_EQ(run.DoneCount(), 2);
    EXPECT_FALSE(run.PartlyNotUndoable());
}

TEST(RunJournal, ARewriteKeepsTheOldBytesOfASmallFileBesideTheJournal)
{
    TempTree tree;
    tree.File("small.cue", "old sheet");
    tree.File("large.flac", QByteArray(cq::kRewriteKeptBytes + 1, 'x'));
    QString file;
    {
        cq::RunJournal journal(QStringLiteral("cue-case"), tree.Root(), 0, tree.Path("journal"));
        const cq::JournalScope scope(&journal);
        ASSERT_TRUE(cq::WriteFileAtomically(tree.Path("small.cue"), "new sheet"));
        ASSERT_TRUE(cq::WriteFileAtomically(tree.Path("large.flac"), "shorter"));
        // "created.txt" does not exist yet, so this write is recorded as "file-made", not as a
        // rewrite.
        ASSERT_TRUE(cq::WriteFileAtomically(tree.Path("created.txt"), "a new file"));
        // The path is saved inside the block because the journal object is destroyed when the
        // block ends.
        file = journal.FilePath();
    }
    cq::JournalRun run;
    ASSERT_TRUE(cq::ReadJournal(file, &run));
    ASSERT_EQ(run.changes.size(), 3u);
    const cq::JournalRecord &small = run.changes[0];
    EXPECT_EQ(small.kind, "rewritten");
    // The 9 matches the nine bytes of the old content, "old sheet".
    EXPECT_TRUE(small.extra.startsWith("f 9 "));
    // For a kept rewrite, `target` names the copy of the old bytes beside the journal. Reading it
    // back must give the content from before the write.
    QFile side(small.target);
    ASSERT_TRUE(side.open(QIODevice::ReadOnly)) << qPrintable(small.target);
    EXPECT_EQ(side.readAll(), "old sheet");
    // The `after` field is expected to equal the digest of the file as the run left it.
    EXPECT_EQ(small.after, cq::FileDigest(tree.Path("small.cue")));
    EXPECT_TRUE(run.changes[1].target.isEmpty()) << "too large to keep";
    // A file made anew is no rewrite: it is known again by its size and bytes.
    EXPECT_EQ(run.changes[2].kind, "file-made");
    EXPECT_EQ(run.changes[2].extra, "10 " + cq::BytesDigest("a new file"));

    // Pruning down to zero kept runs is expected to remove the side folder along with the journal.
    cq::PruneJournals(tree.Path("journal"), 0);
    EXPECT_FALSE(QFileInfo::exists(cq::SideFolderOf(file)));
}

TEST(RunJournal, ATornLastLineIsIgnoredAndAnIntentWithoutDoneIsKept)
{
    TempTree tree;
    QString file;
    {
        cq::RunJournal journal(QStringLiteral("clean"), tree.Root(), 0, tree.Path("journal"));
        const cq::JournalScope scope(&journal);
        ASSERT_TRUE(cq::MakeFolder(tree.Path("A")));
        file = journal.FilePath();
    }
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::Append));
    // This line ends in a newline, so it is a whole record: an intent to make "B" with no done
    // line after it. It reads back as a change with `done` false.
    f.write("folder-made\t" + tree.Path("B").toUtf8() + "\t\t\n"); // killed before its done
    // There is no trailing newline here, so this is a torn last line and the reader must drop it.
    f.write("deleted\t" + tree.Path("C").toUtf8());                // killed while writing
    f.close();
    cq::JournalRun run;
    ASSERT_TRUE(cq::ReadJournal(file, &run));
    ASSERT_EQ(run.changes.size(), 2u);
    EXPECT_TRUE(run.changes[0].done);
    EXPECT_FALSE(run.changes[1].done);
    EXPECT_FALSE(run.PartlyNotUndoable()) << "the torn deletion line is no record";
}

TEST(RunJournal, ARunThatChangedNothingLeavesNoJournal)
{
    TempTree tree;
    {
        cq::RunJournal journal(QStringLiteral("tag"), tree.Root(), 0, tree.Path("journal"));
        const cq::JournalScope scope(&journal);
        // The parent "missing" does not exist, so making "deeper" fails, although an intent is
        // still recorded.
        EXPECT_FALSE(cq::MakeFolder(tree.Path("missing/deeper")));
        // A number is given to the run even though nothing was done.
        EXPECT_EQ(journal.Number(), 1) << "the attempt was recorded ahead";
    }
    // Because no change was done, no journal file remains to be read.
    EXPECT_TRUE(cq::ReadJournals(tree.Path("journal")).empty());
}

TEST(RunJournal, NumbersIncreaseAndOnlyTheNewestRunsAreKept)
{
    TempTree tree;
    for (int i = 1; i <= 5; ++i)
        EXPECT_EQ(MakeFolderRun(tree, QStringLiteral("F%1").arg(i), 3), i);
    EXPECT_EQ(Numbers(cq::ReadJournals(tree.Path("journal"))), (QStringList {"3", "4", "5"}));
    // A pruned number is never given again: the next follows the newest.
    EXPECT_EQ(MakeFolderRun(tree, QStringLiteral("F6"), 3), 6);
    // After run 6, pruning leaves exactly three ".tsv" journal files again: 4, 5 and 6.
    EXPECT_EQ(QDir(tree.Path("journal")).entryList({"*.tsv"}).size(), 3);
}

// A run of two changes; an undo is through with the steps it lists.
cq::JournalRun TwoChanges(int number, int undoes = 0, std::vector<int> steps = {0, 1})
{
    cq::JournalRun r;
    r.number = number;
    r.undoes = undoes;
    r.changes.resize(2);
    // Only an undo run gets step entries. Each listed change index is given the same status text,
    // and which indexes have one decides whether the undone run counts as partly or wholly undone.
    if (undoes > 0)
        for (int step : steps)
            r.steps[step] = QStringLiteral("Отменено");
    return r;
}

TEST(RunJournal, ARunIsUndoneWhenAnUndoStandingIsThroughWithEveryChange)
{
    using cq::UndoState;
    struct Case
    {
        const char *name;
        std::vector<cq::JournalRun> runs;
        std::vector<UndoState> states;
        int nextUndo;
        int nextRedo;
    };
    // Traces of the cases: in "its undo pruned", run 7 undoes run 6, which is not in the list, so
    // run 5 stays None and is next to undo, while 7 is next to redo. In "undone again", run 4
    // undoes run 1 a second time, after run 3 undid the undo, so nothing is left to undo and 4 is
    // next to redo.
    const Case cases[] = {
        {"nothing undone",
         {TwoChanges(1), TwoChanges(2)},
         {UndoState::None, UndoState::None},
         2,
         0},
        {"undone", {TwoChanges(1), TwoChanges(2, 1)}, {UndoState::Whole, UndoState::None}, 0, 2},
        {"the undo undone",
         {TwoChanges(1), TwoChanges(2, 1), TwoChanges(3, 2)},
         {UndoState::None, UndoState::Whole, UndoState::None},
         1,
         0},
        {"undone again",
         {TwoChanges(1), TwoChanges(2, 1), TwoChanges(3, 2), TwoChanges(4, 1)},
         {UndoState::Whole, UndoState::Whole, UndoState::None, UndoState::None},
         0,
         4},
        {"its undo pruned",
         {TwoChanges(5), TwoChanges(7, 6)},
         {UndoState::None, UndoState::None},
         5,
         7},
        // A stopped undo leaves the run partly undone; the next one finishes it.
        {"stopped half way",
         {TwoChanges(1), TwoChanges(2, 1, {1})},
         {UndoState::Partly, UndoState::None},
         1,
         2},
        {"finished later",
         {TwoChanges(1), TwoChanges(2, 1, {1}), TwoChanges(3, 1, {0})},
         {UndoState::Whole, UndoState::None, UndoState::None},
         0,
         3},
        // Two undos: the stack takes back the newer run first, then the older.
        {"a stack",
         {TwoChanges(1), TwoChanges(2), TwoChanges(3, 2)},
         {UndoState::None, UndoState::Whole, UndoState::None},
         1,
         3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<UndoState> states;
        // `UndoStates` is compared element by element with the expected list, so it must give one
        // state per run, in the order of the runs.
        for (const cq::RunUndoState &state : cq::UndoStates(c.runs))
            states.push_back(state.state);
        EXPECT_EQ(states, c.states);
        // A result of 0 stands for no run to undo or to redo, as in "nothing undone" and "undone
        // again".
        EXPECT_EQ(cq::NewestRunToUndo(c.runs), c.nextUndo);
        EXPECT_EQ(cq::NewestRunToRedo(c.runs), c.nextRedo);
    }
}

} // namespace
