// The scan command of the --batch front: runs the Scan command of a mode and
// prints the table with its check marks and cell colours.

#include "app/BatchCommand.h"
#include "core/AlbumTable.h"
#include "core/Frontend.h"
#include "core/ScanTableWriter.h"
#include "core/Operation.h"
#include "scan/FolderWalk.h"
#include "scan/OptionsFromSettings.h"

#include <QDir>
#include <QFileInfo>

#include <cstdio>
#include <optional>

namespace cq {

namespace {

// The count a scan ends with on standard error, a sentence rather than a
// bare number so that it cannot pass for output: album folders, or files in
// Cleaner mode.
QString FoundText(TableMode mode, int count)
{
    const bool one = count == 1;
    const QString what = mode == TableMode::Cleaner
        ? (one ? QStringLiteral("file") : QStringLiteral("files"))
        : (one ? QStringLiteral("album folder") : QStringLiteral("album folders"));
    return QStringLiteral("%1 %2 found").arg(count).arg(what);
}

// The columns of the three tables for the command's help.
QString ScanOutputText()
{
    const auto columns = [](TableMode mode) {
        return ScanTableColumns(mode).join(QStringLiteral(", "));
    };
    return QStringLiteral("TSV with the columns Kind (album, track, separator, file), Check (1 "
                          "ticked, 0 not, \"-\" no box), the table's own columns, Marks (the "
                          "coloured cells as column=#RRGGBB, counted as show-layout numbers "
                          "them); renamer: %1; tagger: %2; cleaner: %3. The last line on "
                          "standard error counts what the scan found: \"CQ_Quillon: scan: N "
                          "album folders found\" (files in Cleaner mode)")
        .arg(columns(TableMode::Renamer), columns(TableMode::Tagger), columns(TableMode::Cleaner));
}

// scan renamer|tagger|cleaner START. Standard output: the table; the last
// line on standard error: the count of FoundText.
int RunScan(BatchContext &context)
{
    if (context.args.size() != 2)
        return BatchUsageError(context, QStringLiteral("expects a mode and one start folder"));
    const QString modeText = context.args[0];
    const std::optional<TableMode> mode = TableModeFromName(modeText);
    if (!mode)
        return BatchUsageError(context, QStringLiteral("unknown mode \"%1\"").arg(modeText));

    // Every operation sets the working folder back to the program's folder at
    // its end, so a relative start folder is made absolute first.
    if (RefuseUnreadableArgument(context, context.args[1]))
        return kExitUsage;
    QString start = StartFolderFromText(context.args[1]);
    if (!start.isEmpty())
        start = QDir::toNativeSeparators(QFileInfo(start).absoluteFilePath());
    if (start.isEmpty() || !QFileInfo(start).isDir()) {
        context.frontend.Message(CaptionAttention(),
                                 QStringLiteral("Не найдена или не задана стартовая директория!"),
                                 MessageIcon::Warning);
        return kExitUsage;
    }

    context.table.SetupColumns(*mode);
    OperationContext operation {context.table, context.operations, context.frontend};
    Outcome outcome;
    switch (*mode) {
    case TableMode::Renamer:
        outcome = RunRenamerScan(operation, RenamerScanOptionsFrom(context.settings, start));
        break;
    case TableMode::Tagger:
        outcome = RunTaggerScan(operation, TaggerScanOptionsFrom(context.settings, start));
        break;
    case TableMode::Cleaner:
        outcome = RunCleanerScan(operation, CleanerOptionsFrom(context.settings, start));
        break;
    }
    if (outcome.result == Outcome::Declined || outcome.result == Outcome::Refused)
        return ExitStatusOf(outcome);
    bool written = WriteScanTable(context.table, context.out);
    context.out.close(); // everything on standard output before the count
    written = std::fflush(stdout) == 0 && !std::ferror(stdout) && written;
    context.frontend.Message(context.command, FoundText(*mode, outcome.done));
    if (!written)
        return kExitFailed;
    return ExitStatusOf(outcome);
}

const BatchCommandRegistration kScan {BatchCommand {
    QStringLiteral("scan"), QStringLiteral("renamer|tagger|cleaner START"),
    QStringLiteral("run the scan of a mode over START and print the table as TSV with check "
                   "marks and cell colours; the album count goes to standard error"),
    QStringLiteral("CQ_Quillon --batch scan renamer ~/Music > renamer.tsv"), RunScan,
    ScanOutputText()}};

} // namespace

} // namespace cq
