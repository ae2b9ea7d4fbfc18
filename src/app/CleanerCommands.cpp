// The clean command of the --batch front.

#include "app/BatchCommand.h"
#include "core/AlbumTable.h"
#include "core/Frontend.h"
#include "core/Operation.h"
#include "core/ScanTableWriter.h"
#include "fileops/PlannedChanges.h"
#include "scan/OptionsFromSettings.h"

namespace cq {

namespace {

// Search, then the Execute command over every ticked row (its confirmation
// needs --yes), then the table as scan prints it. A dry run marks the rows
// the deletion would take instead.
int RunClean(BatchContext &context)
{
    QString start;
    int exitCode = kExitDone;
    if (!BatchStartFolder(context, &start, &exitCode))
        return exitCode;
    OperationContext operation {context.table, context.operations, context.frontend};
    const CleanerOptions options = CleanerOptionsFrom(context.settings, start);
    context.table.SetupColumns(TableMode::Cleaner);
    const Outcome search = RunCleanerScan(operation, options);
    if (search.result == Outcome::Declined || search.result == Outcome::Refused)
        return ExitStatusOf(search);
    Outcome clean = search;
    if (context.dryRun) {
        if (search.result == Outcome::Done)
            clean = ReportDryRun(context, MarkPlannedDeletions(context.table));
    } else if (search.result == Outcome::Done) {
        clean = RunCleanerExecute(operation, options);
        // A search that could not look everywhere leaves files undeleted.
        clean.failed += search.failed;
    }
    if (!WriteScanTable(context.table, context.out))
        return kExitFailed;
    return ExitStatusOf(clean);
}

const BatchCommandRegistration kClean {BatchCommand {
    QStringLiteral("clean"), QStringLiteral("START"),
    QStringLiteral("find unwanted files under START, delete every one found (needs --yes), "
                   "print the Cleaner table as scan does (with --dry-run: what it would delete)"),
    QStringLiteral("CQ_Quillon --batch --yes clean ~/Music > deleted.tsv"), RunClean,
    QStringLiteral("TSV, the Cleaner table as scan prints it: ")
        + ScanTableColumns(TableMode::Cleaner).join(QStringLiteral(", "))
        + QStringLiteral(" (Folder + Name is the file's path)")}};

} // namespace

} // namespace cq
