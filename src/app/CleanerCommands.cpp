// Batch commands of the Cleaner and of content arrangement.

#include "app/BatchCommand.h"
#include "core/AlbumTable.h"
#include "core/Frontend.h"
#include "core/TableTextWriter.h"
#include "fileops/Cleaner.h"
#include "fileops/ContentArrangement.h"
#include "scan/FolderWalk.h"

#include <QDir>
#include <QFileInfo>

namespace cq {

namespace {

bool AnyRowWithStatus(const AlbumTable &table, const QString &status)
{
    for (int row = 1; row <= table.lastRow(); ++row)
        if (table.cell(CleanerCol::Status, row) == status)
            return true;
    return false;
}

// Search, then the Execute command over every ticked row (its confirmation
// needs --yes), then the table as TSV.
int RunClean(BatchContext &context)
{
    QString start;
    int exitCode = kExitDone;
    if (!BatchStartFolder(context, &start, &exitCode))
        return exitCode;
    const CleanerOptions options = CleanerOptionsFrom(context.settings);
    context.table.SetupColumns(TableMode::Cleaner);
    const int found =
        CleanerScanCommand(start, options, context.table, context.operations, context.frontend);
    if (found < 0)
        return kExitUsage;
    if (found > 0) {
        switch (CleanerExecuteCommand(start, options, context.table, context.operations,
                                      context.frontend)) {
        case CleanerExecuteResult::Done:
            if (AnyRowWithStatus(context.table, CleanerStatusError()))
                exitCode = kExitFailed;
            break;
        case CleanerExecuteResult::Stopped:
            exitCode = kExitFailed;
            break;
        case CleanerExecuteResult::Declined:
        case CleanerExecuteResult::Refused:
            exitCode = kExitUsage;
            break;
        }
    }
    if (!WriteTsv(context.table, context.out))
        return kExitFailed;
    return exitCode;
}

int RunArrange(BatchContext &context)
{
    QString start;
    int exitCode = kExitDone;
    if (!BatchStartFolder(context, &start, &exitCode))
        return exitCode;
    const ArrangeOutcome outcome = ArrangeAllAlbums(start, ArrangeOptionsFrom(context.settings),
                                                    context.operations, context.frontend);
    if (outcome.result != ArrangeOutcome::Ran)
        return kExitUsage;
    return outcome.stopped ? kExitFailed : kExitDone;
}

const BatchCommandRegistration kClean{BatchCommand{
    QStringLiteral("clean"), QStringLiteral("START"),
    QStringLiteral("find unwanted files under START, delete every one found (needs --yes), "
                   "print the Cleaner table as TSV"),
    RunClean}};

const BatchCommandRegistration kArrange{BatchCommand{
    QStringLiteral("arrange"), QStringLiteral("START"),
    QStringLiteral("move covers, lyrics and data files of every album under START into "
                   "their folders (needs --yes)"),
    RunArrange}};

} // namespace

} // namespace cq
