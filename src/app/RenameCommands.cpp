// Batch commands of the rename executor and the CUE tools.

#include "app/BatchCommand.h"
#include "core/Frontend.h"
#include "core/SettingsModel.h"
#include "fileops/CueBatchTools.h"

#include <QIODevice>

namespace cq {

namespace {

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
