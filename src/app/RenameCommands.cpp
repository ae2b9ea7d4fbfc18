// Batch commands of the rename executor and the CUE tools.

#include "app/BatchCommand.h"
#include "core/AlbumTable.h"
#include "core/Frontend.h"
#include "core/ScanTableWriter.h"
#include "core/SettingsModel.h"
#include "fileops/CueBatchTools.h"
#include "fileops/RenameExecutor.h"
#include "scan/RenamerScan.h"

#include <QIODevice>

namespace cq {

namespace {

bool IsFailureStatus(const QString &status)
{
    return status == RenameStatusTempFailed() || status == RenameStatusFileExists()
           || status == RenameStatusFinalFailed() || status == RenameStatusMoveFailed()
           || status == RenameStatusPathFailed();
}

bool AnyRowFailed(const AlbumTable &table)
{
    for (int row = 1; row < table.rowCount(); ++row)
        if (IsFailureStatus(table.cell(RenamerCol::Status, row)))
            return true;
    return false;
}

// rename START: the Renamer scan, Execute over the check marks it left (the
// confirmation needs --yes), then the table with the statuses as the scan
// command prints it.
int RunRename(BatchContext &context)
{
    QString start;
    int exitCode = kExitDone;
    if (!BatchStartFolder(context, &start, &exitCode))
        return exitCode;
    context.table.SetupColumns(TableMode::Renamer);
    const ScanResult scan =
        RunRenamerScan(context.settings, start, context.table, context.frontend, context.operations);
    if (!scan.ran)
        return kExitUsage;
    if (scan.stopped)
        exitCode = kExitFailed;
    else if (!context.table.isEmpty()) {
        int cueCount = scan.cueCount;
        RenamerExecuteOptions options;
        options.startFolder = start;
        options.addPrefix = context.settings.AddPrefix;
        options.create2Cue = context.settings.Create2Cue;
        const RenamerExecuteOutcome outcome = RenamerExecuteCommand(
            context.table, cueCount, options, context.operations, context.frontend);
        if (outcome.result != RenamerExecuteOutcome::Ran)
            exitCode = kExitUsage;
        else if (outcome.run.failed || outcome.run.stopped || AnyRowFailed(context.table)
                 || !outcome.run.stagingLeft.isEmpty() || !outcome.run.temporariesLeft.isEmpty()
                 || !outcome.cueCorrection.error.isEmpty())
            exitCode = kExitFailed;
    }
    if (!WriteScanTable(context.table, context.out))
        return kExitFailed;
    return exitCode;
}

// The exit status of a CUE tool; standard output gets the count processed.
int CueToolExit(BatchContext &context, const CueToolOutcome &outcome)
{
    if (outcome.result == CueToolOutcome::Refused || outcome.result == CueToolOutcome::Declined)
        return kExitUsage;
    const QByteArray line = QByteArray::number(outcome.processed) + '\n';
    if (context.out.write(line) != line.size())
        return kExitFailed;
    return outcome.stopped || !outcome.error.isEmpty() ? kExitFailed : kExitDone;
}

int RunCueCase(BatchContext &context)
{
    QString start;
    int exitCode = kExitDone;
    if (!BatchStartFolder(context, &start, &exitCode))
        return exitCode;
    return CueToolExit(context, CorrectCueCaseInTree(start, context.operations, context.frontend));
}

int RunCueImages(BatchContext &context)
{
    QString start;
    int exitCode = kExitDone;
    if (!BatchStartFolder(context, &start, &exitCode))
        return exitCode;
    return CueToolExit(context, CorrectCueImageNames(start, true, context.settings.AddPrefix,
                                                     context.settings.Create2Cue,
                                                     context.operations, context.frontend));
}

const BatchCommandRegistration kRename{BatchCommand{
    QStringLiteral("rename"), QStringLiteral("START"),
    QStringLiteral("run the Renamer scan over START, rename every row it ticked (needs --yes), "
                   "print the table with the statuses as scan does"),
    RunRename}};

const BatchCommandRegistration kCueCase{BatchCommand{
    QStringLiteral("cue-case"), QStringLiteral("START"),
    QStringLiteral("correct the letter case of every CUE sheet under START (needs --yes); "
                   "prints the number of sheets rewritten"),
    RunCueCase}};

const BatchCommandRegistration kCueImages{BatchCommand{
    QStringLiteral("cue-images"), QStringLiteral("START"),
    QStringLiteral("make every CUE sheet under START name the image in its folder (needs "
                   "--yes); prints the number of album folders processed"),
    RunCueImages}};

} // namespace

} // namespace cq
