/*
 * Turns the batch command registry and the program's own options into completion data
 * (completion::Program, completion::Command, completion::Word) and hands it to
 * completion::ScriptFor for the chosen shell. Each command's arguments are read from its synopsis
 * text. Option values complete from their fixed choices or as files. The program's bare arguments
 * complete as the window's folder.
 */
#include "app/CompletionScript.h"

#include "app/BatchCommand.h"
#include "app/BatchMain.h"
#include "core/ProgramVersion.h"

namespace cq {

namespace {

// Fixed choices are checked before the PATH name, so an option with both completes from its
// choices. Any other value completes as free text, through the empty Word.
completion::Word ValueWord(const BatchOption &option)
{
    if (!option.choices.isEmpty())
        return {completion::Kind::Choice, option.choices};
    if (option.value == QLatin1String("PATH"))
        return {completion::Kind::File};
    return {};
}

QList<completion::Option> CompletionOptions(const std::vector<BatchOption> &options)
{
    QList<completion::Option> out;
    for (const BatchOption &option : options) {
        if (option.name != QLatin1String(kCompletionOption)) // not for people
            out.append({option.name, !option.value.isEmpty(), ValueWord(option)});
    }
    return out;
}

completion::Word ArgumentWord(QString name)
{
    if (name.contains(QLatin1Char('|')))
        return {completion::Kind::Choice, name.split(QLatin1Char('|'))};
    if (name == QLatin1String("START") || name == QLatin1String("ALBUM")
        || name == QLatin1String("FOLDER"))
        return {completion::Kind::Folder};
    if (name == QLatin1String("FILE") || name == QLatin1String("PATH"))
        return {completion::Kind::File};
    return {};
}

} // namespace

completion::Command CompletionOf(const BatchCommand &command)
{
    completion::Command out {command.name, CompletionOptions(command.options)};
    int depth = 0;
    int skipFrom = -1; // the depth an option group opened at, while in one
    // Trace of "ALBUM [--read N [--xmcd]] [--server URL]": ALBUM is kept as a folder. "[--read"
    // sets skipFrom 0 and depth 1, so N is skipped. "[--xmcd]]" brings depth back to 0 and ends
    // the skip. "[--server" and "URL]" are skipped the same way, so one folder argument is left.
    for (const QString &token : command.arguments.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        QString name = token;
        name.remove(QLatin1Char('[')).remove(QLatin1Char(']'));
        if (skipFrom < 0 && token.startsWith(QLatin1Char('[')) && name.startsWith(QLatin1Char('-')))
            skipFrom = depth;
        depth += int(token.count(QLatin1Char('['))) - int(token.count(QLatin1Char(']')));
        if (skipFrom >= 0) {
            if (depth <= skipFrom)
                skipFrom = -1;
            continue;
        }
        // This is overwritten by each kept token, so only the last kept argument decides whether
        // the command's arguments repeat.
        out.lastRepeats = name.endsWith(QLatin1String("..."));
        if (out.lastRepeats)
            name.chop(3);
        out.arguments.append(ArgumentWord(name));
    }
    return out;
}

QString CompletionScript(const QString &shell)
{
    completion::Program program {QString::fromLatin1(kProgramName),
                                 CompletionOptions(ProgramOptions()), QStringLiteral("--batch")};
    for (const BatchCommand &command : BatchCommands())
        program.commands.append(CompletionOf(command));
    // Without a command, the program takes the window's optional FOLDER.
    program.arguments = {completion::Word {completion::Kind::Folder}}; // the window's
    return completion::ScriptFor(shell, program);
}

} // namespace cq
