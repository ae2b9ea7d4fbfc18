/*
 * Keeps the registry of batch commands and the helpers they share: exit statuses from outcomes,
 * usage and dry-run reports, option lookup, the reading of program arguments and the checks on a
 * start folder. Commands add themselves through RegisterBatchCommand during static initialisation.
 * The front then finds one by name and runs it with a BatchContext, whose frontend gets every
 * message written here.
 */
#include "app/BatchCommand.h"

#include "core/Frontend.h"
#include "core/Operation.h"
#include "platform/UnreadableNames.h"
#include "scan/FolderWalk.h"
#include "textformat/KeptBytes.h"
#include "textformat/Tsv.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace cq {

namespace {

// A function-local static is built on first use, so registrations from static objects in other
// files find it ready, whatever order those files initialise in.
std::vector<BatchCommand> &Registry()
{
    static std::vector<BatchCommand> commands;
    return commands;
}

} // namespace

void RegisterBatchCommand(BatchCommand command)
{
    Registry().push_back(std::move(command));
}

std::vector<BatchCommand> BatchCommands()
{
    // The registry keeps registration order and only this copy is sorted; FindBatchCommand returns
    // the first command registered under a name.
    std::vector<BatchCommand> sorted = Registry();
    std::sort(sorted.begin(), sorted.end(),
              [](const BatchCommand &a, const BatchCommand &b) { return a.name < b.name; });
    return sorted;
}

const BatchCommand *FindBatchCommand(const QString &name)
{
    for (const BatchCommand &command : Registry()) {
        if (command.name == name)
            return &command;
    }
    return nullptr;
}

int ExitStatusOf(const Outcome &outcome)
{
    switch (outcome.result) {
    case Outcome::Declined:
    case Outcome::Refused: return kExitUsage;
    case Outcome::Stopped:
    case Outcome::Failed: return kExitFailed;
    case Outcome::Done:
    case Outcome::NothingToDo: break;
    }
    // Done and NothingToDo exit 0 only with no failed item: Done with failed 2 exits with
    // kExitFailed.
    return outcome.failed > 0 ? kExitFailed : kExitDone;
}

QString CommandSynopsis(const BatchCommand &command)
{
    if (command.arguments.isEmpty())
        return command.name;
    return command.name + QLatin1Char(' ') + command.arguments;
}

Outcome ReportDryRun(BatchContext &context, Outcome outcome)
{
    // With done 4, refused 1 and failed 0 the line reads "dry run: 4 would change, 1 would be
    // refused; nothing was changed", and the result has failed 1, refused 0.
    QString text = QStringLiteral("dry run: %1 would change").arg(outcome.done);
    if (outcome.refused > 0)
        text += QStringLiteral(", %1 would be refused").arg(outcome.refused);
    if (outcome.failed > 0)
        text += QStringLiteral(", %1 would fail").arg(outcome.failed);
    context.frontend.Message(QStringLiteral("CQ_Quillon"),
                             text + QStringLiteral("; nothing was changed"));
    outcome.failed += outcome.refused;
    outcome.refused = 0;
    return outcome;
}

int BatchUsageError(BatchContext &context, const QString &text)
{
    const BatchCommand *command = FindBatchCommand(context.command);
    const QString usage = QStringLiteral("usage: CQ_Quillon --batch ")
        + (command ? CommandSynopsis(*command) : context.command);
    context.frontend.Message(QStringLiteral("CQ_Quillon"), text + QLatin1Char('\n') + usage,
                             MessageIcon::Error);
    return kExitUsage;
}

std::optional<QString> OptionValue(const BatchContext &context, const QString &name)
{
    std::optional<QString> value;
    // Every pair is visited, so the last one given wins: --mode a --mode b yields b.
    for (const auto &[given, text] : context.options) {
        if (given == name)
            value = text;
    }
    return value;
}

QStringList ProgramArguments(int argc, char **argv)
{
#if defined(_WIN32)
    // The application object has them in UTF-16 from the system; before it
    // is made, they are text of the system's code page.
    if (QCoreApplication::instance())
        return QCoreApplication::arguments();
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
#else
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << tsv::TextKeepingBytes(QByteArray(argv[i]));
    return arguments;
#endif
}

bool RefuseUnreadableArgument(BatchContext &context, const QString &argument)
{
    if (!tsv::HoldsKeptBytes(argument))
        return false;
    context.frontend.Message(CaptionAttention(),
                             UnreadableStartFolderText(tsv::BytesKeptIn(argument)),
                             MessageIcon::Warning);
    return true;
}

bool BatchStartFolder(BatchContext &context, QString *start, int *exitCode)
{
    // The checks run in this order: exactly one argument, then no kept bytes in it, then a folder
    // that exists.
    if (context.args.size() != 1) {
        *exitCode = BatchUsageError(context, QStringLiteral("expects one start folder"));
        return false;
    }
    if (RefuseUnreadableArgument(context, context.args.front())) {
        *exitCode = kExitUsage;
        return false;
    }
    *start = StartFolderFromText(context.args.front());
    // Every operation sets the working folder back to the program's folder
    // when it ends, so a relative start folder would change its meaning
    // between a search and what follows it.
    if (!start->isEmpty())
        *start = QDir::toNativeSeparators(QFileInfo(*start).absoluteFilePath());
    if (start->isEmpty() || !QFileInfo(*start).isDir()) {
        context.frontend.Message(CaptionAttention(),
                                 QStringLiteral("Не найдена или не задана стартовая директория!"),
                                 MessageIcon::Warning);
        *exitCode = kExitUsage;
        return false;
    }
    return true;
}

} // namespace cq
