// Batch commands of the Cleaner and of content arrangement.

#include "app/BatchCommand.h"
#include "core/AlbumTable.h"
#include "core/Frontend.h"
#include "core/Operation.h"
#include "core/ScanTableWriter.h"
#include "scan/OptionsFromSettings.h"

namespace cq {

namespace {

// Search, then the Execute command over every ticked row (its confirmation
// needs --yes), then the table as TSV.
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
    if (search.result == Outcome::Done) {
        clean = RunCleanerExecute(operation, options);
        // A search that could not look everywhere leaves files undeleted.
        clean.failed += search.failed;
    }
    if (!WriteScanTable(context.table, context.out))
        return kExitFailed;
    return ExitStatusOf(clean);
}

int RunArrange(BatchContext &context)
{
    QString start;
    int exitCode = kExitDone;
    if (!BatchStartFolder(context, &start, &exitCode))
        return exitCode;
    OperationContext operation {context.table, context.operations, context.frontend};
    return ExitStatusOf(ArrangeAllAlbums(operation, ArrangeOptionsFrom(context.settings, start)));
}

const BatchCommandRegistration kClean {BatchCommand {
    QStringLiteral("clean"), QStringLiteral("START"),
    QStringLiteral("find unwanted files under START, delete every one found (needs --yes), "
                   "print the Cleaner table as scan does"),
    QStringLiteral("CQ_Quillon --batch --yes clean ~/Music > deleted.tsv"), RunClean}};

const BatchCommandRegistration kArrange {BatchCommand {
    QStringLiteral("arrange"), QStringLiteral("START"),
    QStringLiteral("move covers, lyrics and data files of every album under START into "
                   "their folders (needs --yes)"),
    QStringLiteral("CQ_Quillon --batch --yes arrange ~/Music"), RunArrange}};

} // namespace

} // namespace cq
