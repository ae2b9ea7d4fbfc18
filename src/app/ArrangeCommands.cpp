// The arrange command of the --batch front: content arrangement over a tree,
// and the table of the moves it made (or with --dry-run would make).

#include "app/BatchCommand.h"
#include "core/Operation.h"
#include "fileops/ContentArrangement.h"
#include "scan/OptionsFromSettings.h"
#include "textformat/Tsv.h"

namespace cq {

namespace {

// Arranges the albums under the one start folder, then writes a From/To/Status row for each move
// in the record; the exit status joins the arrangement's outcome with the moves that failed.
int RunArrange(BatchContext &context)
{
    QString start;
    int exitCode = kExitDone;
    if (!BatchStartFolder(context, &start, &exitCode))
        return exitCode;
    OperationContext operation {context.table, context.operations, context.frontend};
    ArrangeRecord record;
    record.planOnly = context.dryRun;
    Outcome outcome = ArrangeAllAlbums(operation, ArrangeOptionsFrom(context.settings, start),
                                       &record);
    // A refusal or a No answer returns before the header is written, leaving standard output
    // empty.
    if (outcome.result == Outcome::Refused || outcome.result == Outcome::Declined)
        return ExitStatusOf(outcome);
    tsv::Writer writer(context.out,
                       {QStringLiteral("From"), QStringLiteral("To"), QStringLiteral("Status")});
    Outcome moves;
    for (const ArrangeMove &move : record.moves) {
        // In a dry run nothing moved, so each planned move counts as done and is listed as Moved;
        // in a real run a move that did not happen is an Error.
        const bool ok = move.moved || record.planOnly;
        ok ? ++moves.done : ++moves.failed;
        writer.Write({move.from, move.to, ok ? QStringLiteral("Moved") : QStringLiteral("Error")});
    }
    // A table that could not be written in full fails the run, whatever the moves did.
    if (!writer.Finish())
        return kExitFailed;
    if (record.planOnly)
        ReportDryRun(context, moves);
    // Failed moves join the outcome's failures, so a Done outcome with one failed move exits with
    // kExitFailed.
    outcome.failed += moves.failed;
    return ExitStatusOf(outcome);
}

const BatchCommandRegistration kArrange {BatchCommand {
    QStringLiteral("arrange"), QStringLiteral("START"),
    QStringLiteral("move covers, lyrics and data files of every album under START into "
                   "their folders (needs --yes); prints each move"),
    QStringLiteral("CQ_Quillon --batch --dry-run arrange ~/Music"), RunArrange,
    QStringLiteral("TSV with the columns From, To (the file's path before and after the "
                   "move), Status (Moved, Error)")}};

} // namespace

} // namespace cq
