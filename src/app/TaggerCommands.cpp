// The tag command of the --batch front: the Tagger scan, every track row
// ticked, the Tagger's Execute, and the table with the statuses.

#include "app/BatchCommand.h"
#include "core/AlbumTable.h"
#include "core/Frontend.h"
#include "core/Operation.h"
#include "core/ScanTableWriter.h"
#include "fileops/PlannedChanges.h"
#include "fileops/RunScope.h"
#include "scan/OptionsFromSettings.h"

#include <optional>

namespace cq {

namespace {

// One line on standard error for each file with a status note: why it could
// not be tagged, or that the write split it from its other names (hard
// links): "CQ_Quillon: tag: FILE: note".
void ReportRowNotes(BatchContext &context)
{
    const AlbumTable &table = context.table;
    for (int row = 1; row <= table.LastRow(); ++row) {
        const QString reason = table.CellNote(TaggerCol::Status, row);
        if (!reason.isEmpty())
            context.frontend.Message(
                context.command, table.Cell(TaggerCol::Path, row) + QStringLiteral(": ") + reason);
    }
}

// tag START [--mode full|fill|comment]; without --mode the TaggerMode setting
// decides. The writing asks first, so it needs --yes.
int RunTag(BatchContext &context)
{
    std::optional<TaggerWriteMode> mode = TaggerWriteModeFrom(context.settings);
    if (const std::optional<QString> name = OptionValue(context, QStringLiteral("--mode"))) {
        mode = TaggerWriteModeFromName(*name);
        if (!mode)
            return BatchUsageError(context, QStringLiteral("--mode expects full, fill or comment"));
    }
    QString start;
    int exitCode = kExitDone;
    if (!BatchStartFolder(context, &start, &exitCode))
        return exitCode;

    // The scan gives a read-only file the write bit back for the writing:
    // one run with the writing, so that its undo makes the file read-only again.
    std::optional<RunScope> run;
    if (!context.dryRun) {
        run.emplace(QStringLiteral("tag"), start);
        if (!run->Ok())
            return ExitStatusOf(run->Refuse(context.frontend));
    }
    OperationContext operation {context.table, context.operations, context.frontend};
    context.table.SetupColumns(TableMode::Tagger);
    const Outcome scan = RunTaggerScan(operation, TaggerScanOptionsFrom(context.settings, start));
    if (scan.result == Outcome::Declined)
        return kExitUsage;
    Outcome tag = scan;
    if (scan.result != Outcome::Stopped && !context.table.IsEmpty()) {
        for (int row = 1; row <= context.table.LastRow(); ++row)
            if (context.table.RowKindOf(row) == RowKind::Track)
                context.table.SetChecked(row, true);
        TaggerExecuteOptions options = TaggerExecuteOptionsFrom(context.settings, start);
        options.mode = *mode;
        tag = context.dryRun
            ? ReportDryRun(context, MarkPlannedTagWrites(context.table, options.write))
            : RunTaggerExecute(operation, options);
    }
    ReportRowNotes(context);
    if (!WriteScanTable(context.table, context.out))
        return kExitFailed;
    return ExitStatusOf(tag);
}

const BatchCommandRegistration kTag {BatchCommand {
    QStringLiteral("tag"),
    QStringLiteral("START [--mode full|fill|comment]"),
    QStringLiteral("run the Tagger scan over START, tick every track, write the tags (needs "
                   "--yes) and print the table with the statuses as scan does (with --dry-run: the "
                   "statuses it would set)"),
    QStringLiteral("CQ_Quillon --batch --yes tag ~/Music --mode fill > tagged.tsv"),
    RunTag,
    QStringLiteral("TSV, the Tagger table as scan prints it: ")
        + ScanTableColumns(TableMode::Tagger).join(QStringLiteral(", "))
        + QStringLiteral("; each file that could not be tagged gets a line on standard error, "
                         "\"CQ_Quillon: tag: FILE: reason\""),
    {BatchOption {QStringLiteral("--mode"),
                  QStringLiteral("MODE"),
                  {QStringLiteral("full"), QStringLiteral("fill"), QStringLiteral("comment")}}}}};

} // namespace

} // namespace cq
