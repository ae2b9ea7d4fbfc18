// The history and undo commands of the --batch front: the runs the journal
// keeps, and taking one back.

#include "app/BatchCommand.h"
#include "core/Operation.h"
#include "fileops/RunJournal.h"
#include "fileops/UndoRun.h"
#include "textformat/Tsv.h"

namespace cq {

namespace {

// Reads the journal's runs, works out each run's undo state and which runs undo and redo would
// take next, and writes one TSV record per run in the order ReadJournals returns them.
int RunHistory(BatchContext &context)
{
    if (!context.args.isEmpty())
        return BatchUsageError(context, QStringLiteral("history takes no arguments"));
    const std::vector<JournalRun> runs = ReadJournals();
    const std::vector<RunUndoState> states = UndoStates(runs);
    // The Next column compares each run's number with these two numbers.
    const int nextUndo = NewestRunToUndo(runs);
    const int nextRedo = NewestRunToRedo(runs);
    tsv::Writer writer(context.out,
                       {QStringLiteral("Number"), QStringLiteral("Time"), QStringLiteral("Command"),
                        QStringLiteral("Folder"), QStringLiteral("Changes"),
                        QStringLiteral("Undone"), QStringLiteral("Next")});
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const JournalRun &run = runs[i];
        QString command = run.command;
        // An undo run shows the run it took back, so a run with undoes 7 prints its command
        // followed by " 7".
        if (run.undoes > 0)
            command += QStringLiteral(" %1").arg(run.undoes);
        // Indexed by the numeric value of states[i].state, so this order must follow that enum's
        // order; states[i] is taken to belong to runs[i].
        static const char *const kUndone[] = {"no", "partly", "yes"};
        // When one run is both next to undo and next to redo, it is marked "undo", because that
        // test comes first.
        const QString next = run.number == nextUndo ? QStringLiteral("undo")
            : run.number == nextRedo                ? QStringLiteral("redo")
                                                    : QString();
        writer.Write({QString::number(run.number),
                      run.time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), command, run.folder,
                      QString::number(run.DoneCount()),
                      QString::fromLatin1(kUndone[int(states[i].state)]), next});
    }
    // The exit status depends only on whether the TSV was written in full.
    return writer.Finish() ? kExitDone : kExitFailed;
}

// undo [N] and redo: the steps of the way back as Kind, Path, Target, Status.
int RunUndoOrRedo(BatchContext &context, bool redo)
{
    // undo takes zero or one argument and redo takes none, so "redo 3" is refused here before any
    // journal is read.
    if (context.args.size() > (redo ? 0 : 1))
        return BatchUsageError(context,
                               redo ? QStringLiteral("redo takes no arguments")
                                    : QStringLiteral("undo takes at most one run number"));
    UndoRequest request;
    request.redo = redo;
    request.dryRun = context.dryRun;
    if (!context.args.isEmpty()) {
        bool ok = false;
        // toInt fails on text such as "abc", and the check below also refuses 0 and negatives, so
        // "undo 0" or "undo -2" end as usage errors naming the argument as given.
        request.number = context.args.front().toInt(&ok);
        if (!ok || request.number <= 0)
            return BatchUsageError(
                context, QStringLiteral("not a run number: %1").arg(context.args.front()));
    }
    UndoReport report;
    const Outcome outcome = UndoRun(context.operations, context.frontend, request, &report);
    // These three outcomes print no table at all; NothingToDo always exits with kExitFailed, while
    // Refused and Declined keep the status ExitStatusOf gives them.
    if (outcome.result == Outcome::Refused || outcome.result == Outcome::Declined
        || outcome.result == Outcome::NothingToDo)
        return outcome.result == Outcome::NothingToDo ? kExitFailed : ExitStatusOf(outcome);
    tsv::Writer writer(context.out,
                       {QStringLiteral("Kind"), QStringLiteral("Path"), QStringLiteral("Target"),
                        QStringLiteral("Status")});
    // One record per step, in the order UndoRun put them in the report; with dryRun set these are
    // the statuses the steps would get.
    for (const UndoStep &step : report.steps)
        writer.Write({step.kind, step.path, step.target, step.status});
    // A failed write ends with kExitFailed even when every step was undone, since the printed list
    // would then be incomplete.
    if (!writer.Finish())
        return kExitFailed;
    return ExitStatusOf(outcome);
}

// The output help shared by undo and redo, since redo prints its steps the same way.
QString UndoOutputText()
{
    return QStringLiteral(
        "TSV with the columns Kind (renamed, folder-made, folder-removed, "
        "trashed, restored, rewritten, content, file-made, file-removed, mode, "
        "deleted), Path and Target as the journal keeps the change (a rename "
        "from Path to Target), Status (the program's status text: undone, never made "
        "by the run, or skipped with the reason)");
}

// undo and redo differ only in the redo flag passed on to UndoRun and in how many arguments they
// accept.
int RunUndo(BatchContext &context)
{
    return RunUndoOrRedo(context, false);
}

int RunRedo(BatchContext &context)
{
    return RunUndoOrRedo(context, true);
}

// Each registration names the command, its argument syntax, its help, an example, the function
// that runs it and the description of its output.
const BatchCommandRegistration kHistory {BatchCommand {
    QStringLiteral("history"), QString(),
    QStringLiteral("list the runs that changed files, oldest first, whether each is undone and "
                   "which run undo and redo take back next (the last 100 are kept)"),
    QStringLiteral("CQ_Quillon --batch history"), RunHistory,
    QStringLiteral("TSV with the columns Number (the run's), Time, Command (undo N for an undo "
                   "of run N), Folder (the start folder), Changes (made), Undone (yes, partly, "
                   "no), Next (undo or redo on the run each takes back next)")}};

const BatchCommandRegistration kUndo {BatchCommand {
    QStringLiteral("undo"), QStringLiteral("[N]"),
    QStringLiteral("take back run N of history, by default the newest run that is no undo and "
                   "not undone (needs --yes; --dry-run lists the steps with the status each "
                   "would get), last change first; a partly undone run is finished; a change "
                   "whose file was changed or moved since, or whose old name is taken, is "
                   "skipped; prints each step and exits 1 when anything was skipped"),
    QStringLiteral("CQ_Quillon --batch --yes undo"), RunUndo, UndoOutputText()}};

const BatchCommandRegistration kRedo {BatchCommand {
    QStringLiteral("redo"), QString(),
    QStringLiteral("take back the newest undo that is not taken back yet, so that the run it "
                   "undid stands again (needs --yes; --dry-run as for undo); prints as undo"),
    QStringLiteral("CQ_Quillon --batch --yes redo"), RunRedo, UndoOutputText()}};

} // namespace

} // namespace cq
