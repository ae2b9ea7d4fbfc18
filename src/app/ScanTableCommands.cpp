// The scan command of the --batch front: runs the Scan command of a mode and
// prints the table with its check marks and cell colours.

#include "app/BatchCommand.h"
#include "core/AlbumTable.h"
#include "core/Frontend.h"
#include "core/ScanTableWriter.h"
#include "fileops/Cleaner.h"
#include "naming/StringUtils.h"
#include "scan/FolderWalk.h"
#include "scan/RenamerScan.h"
#include "scan/TaggerScan.h"

#include <QDir>
#include <QFileInfo>

#include <cstdio>

namespace cq {

namespace {

// scan renamer|tagger|cleaner START. Standard output: the table; the last
// line on standard error: the number of album folders found (files found in
// Cleaner mode).
int RunScan(BatchContext &context)
{
    if (context.args.size() != 2)
        return BatchUsageError(context, QStringLiteral("expects a mode and one start folder"));
    const QString modeText = context.args[0];
    TableMode mode;
    if (EqualCI(modeText, QStringLiteral("renamer")))
        mode = TableMode::Renamer;
    else if (EqualCI(modeText, QStringLiteral("tagger")))
        mode = TableMode::Tagger;
    else if (EqualCI(modeText, QStringLiteral("cleaner")))
        mode = TableMode::Cleaner;
    else
        return BatchUsageError(context, QStringLiteral("unknown mode \"%1\"").arg(modeText));

    // Every operation sets the working folder back to the program's folder at
    // its end, so a relative start folder is made absolute first.
    if (RefuseUnreadableArgument(context, context.args[1]))
        return kExitUsage;
    QString start = StartFolderFromText(context.args[1]);
    if (!start.isEmpty())
        start = QDir::toNativeSeparators(QFileInfo(start).absoluteFilePath());
    if (start.isEmpty() || !QFileInfo(start).isDir()) {
        context.frontend.message(CaptionAttention(),
                                 QStringLiteral("Не найдена или не задана стартовая директория!"),
                                 MessageIcon::Warning);
        return kExitUsage;
    }

    context.table.SetupColumns(mode);
    int found = 0;
    bool stopped = false;
    if (mode == TableMode::Cleaner) {
        found = CleanerScanCommand(start, CleanerOptionsFrom(context.settings), context.table,
                                   context.operations, context.frontend);
        if (found < 0)
            return kExitUsage;
    } else {
        const ScanResult result =
            mode == TableMode::Renamer
                ? RunRenamerScan(context.settings, start, context.table, context.frontend,
                                 context.operations)
                : RunTaggerScan(context.settings, start, context.table, context.frontend,
                                context.operations);
        if (!result.ran)
            return kExitUsage;
        found = result.albumFolders;
        stopped = result.stopped;
    }
    const bool written = WriteScanTable(context.table, context.out);
    context.out.close(); // everything on standard output before the count
    std::fprintf(stderr, "%d\n", found);
    std::fflush(stderr);
    if (!written)
        return kExitFailed;
    return stopped ? kExitFailed : kExitDone;
}

const BatchCommandRegistration kScan{BatchCommand{
    QStringLiteral("scan"), QStringLiteral("renamer|tagger|cleaner START"),
    QStringLiteral("run the scan of a mode over START and print the table as TSV with check "
                   "marks and cell colours; the album count goes to standard error"),
    RunScan}};

} // namespace

} // namespace cq
