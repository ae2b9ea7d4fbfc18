// Batch commands of the rename executor and the CUE tools.

#include "app/BatchCommand.h"
#include "core/AlbumTable.h"
#include "core/Frontend.h"
#include "core/Operation.h"
#include "core/ScanTableWriter.h"
#include "fileops/PlannedChanges.h"
#include "fileops/RunScope.h"
#include "scan/OptionsFromSettings.h"

#include <QIODevice>

#include <optional>

namespace cq {

namespace {

// rename START: the Renamer scan, Execute over the check marks it left (the
// confirmation needs --yes), then the table with the statuses as the scan
// command prints it. A dry run marks the rows the rename would take instead.
int RunRename(BatchContext &context)
{
    QString start;
    int exitCode = kExitDone;
    if (!BatchStartFolder(context, &start, &exitCode))
        return exitCode;
    // The scan gives a read-only file the write bit back: one run with the
    // rename, so that its undo makes the file read-only again.
    std::optional<RunScope> run;
    if (!context.dryRun) {
        run.emplace(QStringLiteral("rename"), start);
        if (!run->Ok())
            return ExitStatusOf(run->Refuse(context.frontend));
    }
    OperationContext operation {context.table, context.operations, context.frontend};
    context.table.SetupColumns(TableMode::Renamer);
    const Outcome scan = RunRenamerScan(operation, RenamerScanOptionsFrom(context.settings, start));
    if (scan.result == Outcome::Declined)
        return kExitUsage;
    Outcome rename = scan;
    if (context.dryRun) {
        if (scan.result != Outcome::Stopped && !context.table.IsEmpty())
            rename = ReportDryRun(context, MarkPlannedRenames(context.table, start));
    } else if (scan.result != Outcome::Stopped && !context.table.IsEmpty()) {
        rename = RunRenamerExecute(operation, RenamerExecuteOptionsFrom(context.settings, start));
        // The rows the scan refused stay as they are: the rename leaves them undone.
        rename.failed += scan.refused;
    }
    if (!WriteScanTable(context.table, context.out))
        return kExitFailed;
    return ExitStatusOf(rename);
}

// The CUE tools print nothing on standard output; their last line on
// standard error counts the sheets or album folders they processed, as
// "CQ_Quillon: COMMAND: N <what>" (one, or many when N is not 1).
int RunCueTool(BatchContext &context, Outcome (*tool)(OperationContext &, const CueToolOptions &),
               const QString &one, const QString &many)
{
    if (context.dryRun)
        return BatchUsageError(
            context, QStringLiteral("--dry-run is not available for %1").arg(context.command));
    QString start;
    int exitCode = kExitDone;
    if (!BatchStartFolder(context, &start, &exitCode))
        return exitCode;
    OperationContext operation {context.table, context.operations, context.frontend};
    const Outcome outcome = tool(operation, CueToolOptionsFrom(context.settings, start));
    if (outcome.result == Outcome::Refused || outcome.result == Outcome::Declined)
        return ExitStatusOf(outcome);
    context.frontend.Message(
        context.command,
        QStringLiteral("%1 %2").arg(outcome.done).arg(outcome.done == 1 ? one : many));
    return ExitStatusOf(outcome);
}

int RunCueCase(BatchContext &context)
{
    return RunCueTool(context, CorrectCueCaseInTree, QStringLiteral("CUE sheet rewritten"),
                      QStringLiteral("CUE sheets rewritten"));
}

int RunCueImages(BatchContext &context)
{
    return RunCueTool(context, CorrectCueImageNames, QStringLiteral("album folder processed"),
                      QStringLiteral("album folders processed"));
}

const BatchCommandRegistration kRename {BatchCommand {
    QStringLiteral("rename"), QStringLiteral("START"),
    QStringLiteral("run the Renamer scan over START, rename every row it ticked (needs --yes), "
                   "print the table with the statuses as scan does (with --dry-run: the statuses "
                   "it would set)"),
    QStringLiteral("CQ_Quillon --batch --yes rename ~/Music > renamed.tsv"), RunRename,
    QStringLiteral("TSV, the Renamer table as scan prints it: ")
        + ScanTableColumns(TableMode::Renamer).join(QStringLiteral(", "))}};

const BatchCommandRegistration kCueCase {BatchCommand {
    QStringLiteral("cue-case"), QStringLiteral("START"),
    QStringLiteral("correct the letter case of every CUE sheet under START (needs --yes); "
                   "counts the sheets rewritten on standard error"),
    QStringLiteral("CQ_Quillon --batch --yes cue-case ~/Music"), RunCueCase,
    QStringLiteral("nothing on standard output; the last line on standard error is "
                   "\"CQ_Quillon: cue-case: N CUE sheets rewritten\"")}};

const BatchCommandRegistration kCueImages {BatchCommand {
    QStringLiteral("cue-images"), QStringLiteral("START"),
    QStringLiteral("make every CUE sheet under START name the image in its folder (needs "
                   "--yes); counts the album folders processed on standard error"),
    QStringLiteral("CQ_Quillon --batch --yes cue-images ~/Music"), RunCueImages,
    QStringLiteral("nothing on standard output; the last line on standard error is "
                   "\"CQ_Quillon: cue-images: N album folders processed\"")}};

} // namespace

} // namespace cq
