// The tag command of the --batch front: the Tagger scan, every track row
// ticked, the Tagger's Execute, and the table with the statuses.

#include "app/BatchCommand.h"
#include "core/AlbumTable.h"
#include "core/Frontend.h"
#include "core/ScanTableWriter.h"
#include "core/SettingsModel.h"
#include "fileops/TaggerExecute.h"
#include "naming/StringUtils.h"
#include "scan/TaggerScan.h"


namespace cq {

namespace {

bool ModeFromText(const QString &text, TaggerWriteMode *mode)
{
    if (EqualCI(text, QStringLiteral("full")))
        *mode = TaggerWriteMode::Full;
    else if (EqualCI(text, QStringLiteral("fill")))
        *mode = TaggerWriteMode::FillEmpty;
    else if (EqualCI(text, QStringLiteral("comment")))
        *mode = TaggerWriteMode::CommentAndUrl;
    else
        return false;
    return true;
}

// tag START [--mode full|fill|comment]; without --mode the TaggerMode setting
// decides. The writing asks first, so it needs --yes.
int RunTag(BatchContext &context)
{
    TaggerWriteMode mode = TaggerWriteModeFrom(context.settings);
    const int modeAt = int(context.args.indexOf(QStringLiteral("--mode")));
    if (modeAt >= 0) {
        if (modeAt + 1 >= context.args.size() || !ModeFromText(context.args[modeAt + 1], &mode))
            return BatchUsageError(context, QStringLiteral("--mode expects full, fill or comment"));
        context.args.remove(modeAt, 2);
    }
    QString start;
    int exitCode = kExitDone;
    if (!BatchStartFolder(context, &start, &exitCode))
        return exitCode;

    context.table.SetupColumns(TableMode::Tagger);
    const ScanResult scan = RunTaggerScan(context.settings, start, context.table,
                                          context.frontend, context.operations);
    if (!scan.ran)
        return kExitUsage;
    if (scan.stopped)
        exitCode = kExitFailed;
    if (!scan.stopped && !context.table.isEmpty()) {
        for (int row = 1; row <= context.table.lastRow(); ++row)
            if (context.table.rowKind(row) == RowKind::Track)
                context.table.SetChecked(row, true);
        TaggerRunSummary summary;
        switch (TaggerExecuteCommand(start, context.table, mode,
                                     TaggerWriteOptionsFrom(context.settings), context.operations,
                                     context.frontend, {}, &summary)) {
        case TaggerExecuteResult::Done:
            if (summary.failed > 0 || summary.stopped)
                exitCode = kExitFailed;
            break;
        case TaggerExecuteResult::ScanOffered:
            break;
        case TaggerExecuteResult::Declined:
        case TaggerExecuteResult::Refused:
            exitCode = kExitUsage;
            break;
        }
    }
    if (!WriteScanTable(context.table, context.out))
        return kExitFailed;
    return exitCode;
}

const BatchCommandRegistration kTag{BatchCommand{
    QStringLiteral("tag"), QStringLiteral("START [--mode full|fill|comment]"),
    QStringLiteral("run the Tagger scan over START, tick every track, write the tags (needs "
                   "--yes) and print the table with the statuses as TSV"),
    RunTag}};

} // namespace

} // namespace cq
