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

// The CUE tools print the number of sheets or album folders they processed.
int RunCueTool(BatchContext &context, Outcome (*tool)(OperationContext &, const CueToolOptions &))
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
    const QByteArray line = QByteArray::number(outcome.done) + '\n';
    if (context.out.write(line) != line.size())
        return kExitFailed;
    return ExitStatusOf(outcome);
}

int RunCueCase(BatchContext &context)
{
    return RunCueTool(context, CorrectCueCaseInTree);
}

int RunCueImages(BatchContext &context)
{
    return RunCueTool(context, CorrectCueImageNames);
}

const BatchCommandRegistration kRename {BatchCommand {
    QStringLiteral("rename"), QStringLiteral("START"),
    QStringLiteral("run the Renamer scan over START, rename every row it ticked (needs --yes), "
                   "print the table with the statuses as scan does (with --dry-run: the statuses "
                   "it would set)"),
    QStringLiteral("CQ_Quillon --batch --yes rename ~/Music > renamed.tsv"), RunRename}};

const BatchCommandRegistration kCueCase {BatchCommand {
    QStringLiteral("cue-case"), QStringLiteral("START"),
    QStringLiteral("correct the letter case of every CUE sheet under START (needs --yes); "
                   "prints the number of sheets rewritten"),
    QStringLiteral("CQ_Quillon --batch --yes cue-case ~/Music"), RunCueCase}};

const BatchCommandRegistration kCueImages {BatchCommand {
    QStringLiteral("cue-images"), QStringLiteral("START"),
    QStringLiteral("make every CUE sheet under START name the image in its folder (needs "
                   "--yes); prints the number of album folders processed"),
    QStringLiteral("CQ_Quillon --batch --yes cue-images ~/Music"), RunCueImages}};

} // namespace

} // namespace cq
