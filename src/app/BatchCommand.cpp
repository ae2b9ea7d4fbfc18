#include "app/BatchCommand.h"

#include "core/Frontend.h"
#include "core/Operation.h"
#include "platform/UnreadableNames.h"
#include "scan/FolderWalk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace cq {

namespace {

std::vector<BatchCommand> &Registry()
{
    static std::vector<BatchCommand> commands;
    return commands;
}

QList<QByteArray> &RawArguments()
{
    static QList<QByteArray> arguments;
    return arguments;
}

} // namespace

void RegisterBatchCommand(BatchCommand command)
{
    Registry().push_back(std::move(command));
}

std::vector<BatchCommand> BatchCommands()
{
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

void KeepRawArguments(int argc, char **argv)
{
    RawArguments().clear();
    for (int i = 0; i < argc; ++i)
        RawArguments().append(QByteArray(argv[i]));
}

bool RefuseUnreadableArgument(BatchContext &context, const QString &argument)
{
    for (const QByteArray &raw : RawArguments()) {
        if (IsUnreadableName(raw) && QFile::decodeName(raw) == argument) {
            context.frontend.Message(CaptionAttention(), UnreadableStartFolderText(raw),
                                     MessageIcon::Warning);
            return true;
        }
    }
    return false;
}

bool BatchStartFolder(BatchContext &context, QString *start, int *exitCode)
{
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
