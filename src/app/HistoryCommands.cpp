// The history and undo commands of the --batch front: the runs the journal
// keeps, and taking one back.

#include "app/BatchCommand.h"
#include "core/Operation.h"
#include "fileops/RunJournal.h"
#include "fileops/UndoRun.h"
#include "textformat/Tsv.h"

namespace cq {

namespace {

int RunHistory(BatchContext &context)
{
    if (!context.args.isEmpty())
        return BatchUsageError(context, QStringLiteral("history takes no arguments"));
    const std::vector<JournalRun> runs = ReadJournals();
    const std::vector<bool> undone = UndoneRuns(runs);
    tsv::Writer writer(context.out,
                       {QStringLiteral("Number"), QStringLiteral("Time"), QStringLiteral("Command"),
                        QStringLiteral("Folder"), QStringLiteral("Changes"),
                        QStringLiteral("Undone")});
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const JournalRun &run = runs[i];
        QString command = run.command;
        if (run.undoes > 0)
            command += QStringLiteral(" %1").arg(run.undoes);
        writer.Write({QString::number(run.number),
                      run.time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), command, run.folder,
                      QString::number(run.DoneCount()),
                      undone[i] ? QStringLiteral("yes") : QStringLiteral("no")});
    }
    return writer.Finish() ? kExitDone : kExitFailed;
}

int RunUndo(BatchContext &context)
{
    // Whether a change can be taken back depends on the ones undone before
    // it, so a plan could only guess.
    if (context.dryRun)
        return BatchUsageError(
            context, QStringLiteral("--dry-run is not available for %1").arg(context.command));
    if (context.args.size() > 1)
        return BatchUsageError(context, QStringLiteral("undo takes at most one run number"));
    int number = 0;
    if (!context.args.isEmpty()) {
        bool ok = false;
        number = context.args.front().toInt(&ok);
        if (!ok || number <= 0)
            return BatchUsageError(
                context, QStringLiteral("not a run number: %1").arg(context.args.front()));
    }
    UndoReport report;
    const Outcome outcome = UndoRun(context.operations, context.frontend, number, &report);
    if (outcome.result == Outcome::Refused || outcome.result == Outcome::Declined
        || outcome.result == Outcome::NothingToDo)
        return outcome.result == Outcome::NothingToDo ? kExitFailed : ExitStatusOf(outcome);
    tsv::Writer writer(context.out,
                       {QStringLiteral("Kind"), QStringLiteral("Path"), QStringLiteral("Target"),
                        QStringLiteral("Status")});
    for (const UndoStep &step : report.steps)
        writer.Write({step.kind, step.path, step.target, step.status});
    if (!writer.Finish())
        return kExitFailed;
    return ExitStatusOf(outcome);
}

const BatchCommandRegistration kHistory {BatchCommand {
    QStringLiteral("history"), QString(),
    QStringLiteral("list the runs that changed files, oldest first, as Number, Time, Command, "
                   "Folder, Changes, Undone (the last 100 are kept)"),
    QStringLiteral("CQ_Quillon --batch history"), RunHistory}};

const BatchCommandRegistration kUndo {BatchCommand {
    QStringLiteral("undo"), QStringLiteral("[N]"),
    QStringLiteral("take back run N of history, by default the newest one not undone (needs "
                   "--yes), last change first; a change whose file was changed or moved since, "
                   "or whose old name is taken, is skipped; prints Kind, Path, Target, Status "
                   "and exits 1 when anything was skipped"),
    QStringLiteral("CQ_Quillon --batch --yes undo"), RunUndo}};

} // namespace

} // namespace cq
