// Undo from journals as a killed run leaves them: intents without their
// "done", a trash record claimed for a move that never came, and a stop
// request in the middle.

#include "core/OperationFrame.h"
#include "fileops/RunJournal.h"
#include "fileops/UndoRun.h"
#include "support/ScriptedFrontend.h"
#include "support/TempTree.h"
#include "support/TreeSnapshot.h"
#include "platform/AtomicFile.h"
#include "tags/TagFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>

using cq::test::TempTree;

namespace {

// A journal written by hand, as the run would have written it up to its kill.
class KilledRun
{
public:
    // The file name and the header both carry run number 1, which every test asks for through
    // Request(1, tree); the header also names the run kind and the Music root.
    explicit KilledRun(const TempTree &tree)
    {
        QDir().mkpath(tree.Path("journal"));
        m_file = tree.Path("journal/000001-20261214T010000.tsv");
        Line({"CQ_Quillon journal", "1", "clean", tree.Path("Music"), "2026-12-14T01:00:00"});
    }
    // Opens in append mode for every record, so each line is on disk as soon as it is written, as
    // a kill would leave it. Fields are tab-joined with one newline per record. A failed open ends
    // only this helper through ASSERT_TRUE, not the calling test.
    void Line(const QStringList &fields) const
    {
        QFile f(m_file);
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write(fields.join('\t').toUtf8() + '\n');
    }

private:
    QString m_file;
};

// Only the run number and the journal folder are set; every other UndoRequest field keeps its
// default.
cq::UndoRequest Request(int number, const TempTree &tree)
{
    cq::UndoRequest request;
    request.number = number;
    request.journalFolder = tree.Path("journal");
    return request;
}

// The flattened result of one undo, so a test can compare the whole step list with a single
// EXPECT_EQ.
struct Undone
{
    cq::Outcome outcome;
    QStringList steps; // "kind name: status", last change first
};

// A fresh OperationState per call means no stop is pending. Each step keeps only the file name of
// its path, so the expected strings do not depend on where the temporary tree lives.
Undone UndoFirstRun(const TempTree &tree, cq::test::ScriptedFrontend &frontend)
{
    cq::OperationState state;
    cq::UndoReport report;
    Undone undone;
    undone.outcome = cq::UndoRun(state, frontend, Request(1, tree), &report);
    for (const cq::UndoStep &step : report.steps)
        undone.steps << step.kind + ' ' + QFileInfo(step.path).fileName() + ": " + step.status;
    return undone;
}

TEST(UndoRun, IntentsAKillCutShortAreToldFromWhatIsOnDisk)
{
    TempTree tree;
    tree.File("Music/A/kept.mp3", "never moved");
    tree.File("Music/A/moved.mp3", "moved");
    tree.File("trash/info/gone.tmp.trashinfo", "[Trash Info]\n");
    tree.File("Music/A/gone.tmp", "still here");
    const KilledRun run(tree);
    // Record 0 never gets a done line, and kept.mp3 still sits at its source, so undo reports it
    // as never made and leaves the file alone.
    run.Line({"renamed", tree.Path("Music/A/kept.mp3"), tree.Path("Music/B/kept.mp3"), ""});
    run.Line({"folder-made", tree.Path("Music/B"), "", ""});
    // A done line carries the index of the record it confirms, here the folder-made record 1;
    // records 0, 2 and 3 stay unconfirmed.
    run.Line({"done", "1"});
    // old.mp3 is absent and moved.mp3 is present, so this unconfirmed rename did happen and is
    // moved back.
    run.Line({"renamed", tree.Path("Music/A/old.mp3"), tree.Path("Music/A/moved.mp3"), ""});
    // The claim under trash/info exists, but gone.tmp never left Music/A: the move is judged not
    // done, and its claim is removed.
    run.Line({"trashed", tree.Path("Music/A/gone.tmp"), tree.Path("trash/files/gone.tmp"), ""});
    // The folder must exist for its confirmed record to be undone. It stays empty because kept.mp3
    // never arrived.
    QDir().mkpath(tree.Path("Music/B"));

    cq::test::ScriptedFrontend frontend;
    // Scripts the answer true for the question the undo asks before it changes anything.
    frontend.Script(true);
    const Undone undone = UndoFirstRun(tree, frontend);
    EXPECT_EQ(undone.steps,
              (QStringList {"trashed gone.tmp: Не было сделано",
                            "renamed old.mp3: Отменено", // moved, killed before its "done"
                            "folder-made B: Отменено", "renamed kept.mp3: Не было сделано"}));
    // Only the two changes actually taken back count as done. The two judged never made count as
    // neither done nor failed.
    EXPECT_EQ(undone.outcome.done, 2);
    EXPECT_EQ(undone.outcome.failed, 0);
    EXPECT_EQ(tree.Read("Music/A/old.mp3"), "moved");
    EXPECT_EQ(tree.Read("Music/A/kept.mp3"), "never moved");
    EXPECT_FALSE(tree.Exists("Music/B"));
    EXPECT_FALSE(tree.Exists("trash/info/gone.tmp.trashinfo"))
        << "the claim of the move that never came";
    // The question opens with the run number and a label drawn from the header's clean kind.
    EXPECT_TRUE(frontend.Questions().front().text.startsWith("Отменить операцию 1 «Чистка» ("));
}

TEST(UndoRun, WhatOthersTookMeanwhileIsSkippedNeverForced)
{
    TempTree tree;
    tree.File("Music/Made/mine.txt", "the user's");
    // A file now occupies the path of the folder the run removed, so the folder cannot come back
    // there.
    tree.File("Music/Removed", "a file where the run removed a folder");
    const KilledRun run(tree);
    run.Line({"folder-removed", tree.Path("Music/Removed"), "", "755"});
    run.Line({"done", "0"});
    run.Line({"folder-made", tree.Path("Music/Made"), "", ""});
    run.Line({"done", "1"});
    // Nothing is created under trash/files, so the trashed file cannot be found to bring back.
    run.Line({"trashed", tree.Path("Music/x.tmp"), tree.Path("trash/files/x.tmp"), ""});
    run.Line({"done", "2"});
    // A deleted record leaves no copy anywhere, so it can only be reported as skipped.
    run.Line({"deleted", tree.Path("Music/y.tmp"), "", ""});
    run.Line({"done", "3"});

    cq::test::ScriptedFrontend frontend;
    frontend.Script(true);
    const Undone undone = UndoFirstRun(tree, frontend);
    EXPECT_EQ(undone.steps,
              (QStringList {"deleted y.tmp: Пропущено: удалено безвозвратно",
                            "trashed x.tmp: Пропущено: нет в корзине",
                            "folder-made Made: Пропущено: папка не пуста",
                            "folder-removed Removed: Пропущено: прежнее имя занято"}));
    // Each skip counts as a failure: four records give four failures, and the user's file in Made
    // survives.
    EXPECT_EQ(undone.outcome.failed, 4);
    EXPECT_EQ(tree.Read("Music/Made/mine.txt"), "the user's");
    // The confirmation question already warns that some changes cannot be taken back, before any
    // step runs.
    EXPECT_TRUE(frontend.Questions().front().text.contains("вернуть нельзя"));
}

// A moved entry that cannot go back would leave its album split between the
// old and the new place: nothing moves, and the reason is told.
TEST(UndoRun, AMoveThatCannotGoBackKeepsEveryMoveOfTheRun)
{
    TempTree tree;
    tree.File("Music/New/01.mp3", "moved by the run");
    tree.File("Music/New/02.mp3", "moved by the run too");
    // This file holds the name that 02.mp3 must return to, which blocks that rename.
    tree.File("Music/Old/02.mp3", "a file of the same old name came since");
    const KilledRun run(tree);
    run.Line({"renamed", tree.Path("Music/Old/01.mp3"), tree.Path("Music/New/01.mp3"), ""});
    run.Line({"done", "0"});
    run.Line({"renamed", tree.Path("Music/Old/02.mp3"), tree.Path("Music/New/02.mp3"), ""});
    run.Line({"done", "1"});
    // A snapshot of the whole Music tree, to prove afterwards that not one file moved, including
    // 01.mp3, whose own way back is free.
    const cq::test::TreeSnapshot before = cq::test::TreeSnapshot::Of(tree.Path("Music"));

    cq::test::ScriptedFrontend frontend;
    frontend.Script(true);
    const Undone undone = UndoFirstRun(tree, frontend);
    // Only the blocked step is reported; the free rename of 01.mp3 is held back, not listed.
    EXPECT_EQ(undone.steps, (QStringList {"renamed 02.mp3: Пропущено: прежнее имя занято"}));
    EXPECT_EQ(undone.outcome.failed, 1);
    EXPECT_TRUE(before == cq::test::TreeSnapshot::Of(tree.Path("Music")));
    // The closing message to the user gives the reason nothing moved.
    EXPECT_TRUE(frontend.Messages().back().text.contains("ни один не оказался разделён"));
    // Nothing was taken back: the run stands, to be undone once the name is free.
    EXPECT_TRUE(cq::ReadJournals(tree.Path("journal")).size() == 1);
}

TEST(UndoRun, AStopRequestEndsItAfterTheChangeInHand)
{
    TempTree tree;
    const KilledRun run(tree);
    // Three folders, each made and confirmed, so undo takes them last first: F2, then F1, then F0.
    for (int i = 0; i < 3; ++i) {
        const QString name = QStringLiteral("F%1").arg(i);
        QDir().mkpath(tree.Path("Music/" + name));
        run.Line({"folder-made", tree.Path("Music/" + name), "", ""});
        run.Line({"done", QString::number(i)});
    }
    cq::test::ScriptedFrontend frontend;
    frontend.Script(true);
    cq::OperationState state;
    // Each time the undo lets the frontend process events, a stop is requested; the undo still
    // finishes the change it is on.
    frontend.onProcessEvents = [&state] { state.RequestStop(); };
    cq::UndoReport report;
    const cq::Outcome outcome = cq::UndoRun(state, frontend, Request(1, tree), &report);
    EXPECT_EQ(outcome.result, cq::Outcome::Stopped);
    // Exactly one step ran: F2, the last change, is gone, while F1 and F0 remain.
    EXPECT_EQ(report.steps.size(), 1u);
    EXPECT_FALSE(tree.Exists("Music/F2"));
    EXPECT_TRUE(tree.Exists("Music/F1"));
    // The progress display is closed exactly once, even when the run ends by a stop.
    EXPECT_EQ(frontend.progressCloses, 1);
}

TEST(UndoRun, NoSuchRunAndANoAnswerChangeNothing)
{
    TempTree tree;
    QDir().mkpath(tree.Path("Music/F"));
    const KilledRun run(tree);
    // This record is unconfirmed, yet Music/F exists; neither call below may touch it.
    run.Line({"folder-made", tree.Path("Music/F"), "", ""});
    cq::test::ScriptedFrontend frontend;
    cq::OperationState state;
    cq::UndoReport report;
    // No journal carries number 7, so nothing is asked or changed.
    EXPECT_EQ(cq::UndoRun(state, frontend, Request(7, tree), &report).result,
              cq::Outcome::NothingToDo);
    // The frontend has no scripted answer here, and the outcome is Declined; the shared report
    // stays empty after both calls.
    EXPECT_EQ(cq::UndoRun(state, frontend, Request(0, tree), &report).result,
              cq::Outcome::Declined);
    EXPECT_TRUE(tree.Exists("Music/F"));
    EXPECT_TRUE(report.steps.empty());
}

// A tag write: a read-only file made writable and its head and tail
// replaced by bytes of other lengths, another patched in two places a block
// apart (rewritten whole), and a file made anew. Each is recorded once, and
// the undo, and the undo of the undo, give the trees back exactly.
TEST(UndoRun, ContentChangesModesAndFilesMadeAreTakenBackBothWays)
{
    TempTree tree;
    // Ten thousand bytes of i*7 truncated to a char, so the content is not uniform and a misplaced
    // byte shows in the snapshot comparison.
    QByteArray audio(10000, '\0');
    for (int i = 0; i < audio.size(); ++i)
        audio[i] = char(i * 7);
    tree.File("Music/a.mp3", "OLDHEAD" + audio + "OLDTAIL");
    tree.File("Music/b.flac", audio);
    // The file is read-only, so the write must first change its mode, which the journal keeps as a
    // record of its own.
    ASSERT_EQ(::chmod(QFile::encodeName(tree.Path("Music/a.mp3")).constData(), 0444), 0);
    const cq::test::TreeSnapshot before = cq::test::TreeSnapshot::Of(tree.Path("Music"));
    {
        // A journal for a run of kind tag rooted at Music. While the JournalScope lives, the
        // writes below record into it; leaving the braces ends the scope before the journal is
        // read back.
        cq::RunJournal journal(QStringLiteral("tag"), tree.Path("Music"), 0, tree.Path("journal"));
        const cq::JournalScope scope(&journal);
        // Keeps bytes 7 to 10007, the audio. The 3-byte NEW takes the place of the 7-byte head and
        // the 13-byte tail the place of the 7-byte one, so the file grows from 10014 to 10016
        // bytes.
        ASSERT_TRUE(cq::ReplaceFileContent(tree.Path("Music/a.mp3"), "NEW", 7, 7 + audio.size(),
                                           "A LONGER TAIL"));
        // Two patches 8990 bytes apart, yet the journal holds a single content record for b.flac.
        ASSERT_TRUE(cq::PatchFile(tree.Path("Music/b.flac"), {{10, "xy"}, {9000, "zz"}}));
        ASSERT_TRUE(cq::WriteFileAtomically(tree.Path("Music/b.xmcd"), "# xmcd"));
    }
    const cq::test::TreeSnapshot written = cq::test::TreeSnapshot::Of(tree.Path("Music"));
    ASSERT_FALSE(written == before);
    std::vector<cq::JournalRun> runs = cq::ReadJournals(tree.Path("journal"));
    ASSERT_EQ(runs.size(), 1u);
    QStringList kinds;
    for (const cq::JournalRecord &r : runs[0].changes)
        kinds << r.kind + (r.done ? "" : " (not done)");
    // Four records, all confirmed: mode and content for a.mp3, content for b.flac, and file-made
    // for b.xmcd.
    EXPECT_EQ(kinds, (QStringList {"mode", "content", "content", "file-made"}));

    cq::test::ScriptedFrontend frontend;
    frontend.Script(true);
    const Undone undone = UndoFirstRun(tree, frontend);
    EXPECT_EQ(undone.outcome.failed, 0) << qPrintable(undone.steps.join('\n'));
    EXPECT_EQ(undone.outcome.done, 4) << qPrintable(undone.steps.join('\n'));
    EXPECT_TRUE(before == cq::test::TreeSnapshot::Of(tree.Path("Music"))) << qPrintable(
        before.Differences(cq::test::TreeSnapshot::Of(tree.Path("Music"))).join('\n'));

    cq::OperationState state;
    cq::UndoReport report;
    frontend.Script(true);
    // The undo was itself journaled as run 2, so undoing it must give back the written state
    // exactly.
    const cq::Outcome again = cq::UndoRun(state, frontend, Request(2, tree), &report);
    EXPECT_EQ(again.failed, 0);
    EXPECT_EQ(again.done, 4);
    EXPECT_TRUE(written == cq::test::TreeSnapshot::Of(tree.Path("Music"))) << qPrintable(
        written.Differences(cq::test::TreeSnapshot::Of(tree.Path("Music"))).join('\n'));
}

// What the user changed after the run stays: a file made and then edited, a
// tag region written over, a mode changed once more.
TEST(UndoRun, ContentModesAndFilesMadeChangedSinceAreSkipped)
{
    TempTree tree;
    tree.File("Music/a.mp3", "OLDHEAD and the audio");
    ASSERT_EQ(::chmod(QFile::encodeName(tree.Path("Music/a.mp3")).constData(), 0444), 0);
    {
        cq::RunJournal journal(QStringLiteral("tag"), tree.Path("Music"), 0, tree.Path("journal"));
        const cq::JournalScope scope(&journal);
        // The 21-byte file keeps bytes 7 to 21 behind a new head, giving "NEW and the audio".
        ASSERT_TRUE(cq::ReplaceFileContent(tree.Path("Music/a.mp3"), "NEW", 7, 21, QByteArray()));
        ASSERT_TRUE(cq::WriteFileAtomically(tree.Path("Music/a.xmcd"), "# xmcd"));
    }
    // This differs from the run's result by a single byte at the same length.
    tree.File("Music/a.mp3", "NEX and the audio");
    tree.File("Music/a.xmcd", "# mine");
    // A mode other than the one the run left, so the mode record is skipped too.
    ASSERT_EQ(::chmod(QFile::encodeName(tree.Path("Music/a.mp3")).constData(), 0600), 0);
    cq::test::ScriptedFrontend frontend;
    frontend.Script(true);
    const Undone undone = UndoFirstRun(tree, frontend);
    EXPECT_EQ(undone.steps,
              (QStringList {"file-made a.xmcd: Пропущено: изменён после операции",
                            "content a.mp3: Пропущено: изменён после операции",
                            "mode a.mp3: Пропущено: изменён после операции"}));
    // Every change the user made survives the undo.
    EXPECT_EQ(tree.Read("Music/a.mp3"), "NEX and the audio");
    EXPECT_EQ(tree.Read("Music/a.xmcd"), "# mine");
}

} // namespace
