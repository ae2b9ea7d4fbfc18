/*
 * Describes the program's options in one table and uses it for three tasks: rejecting options in
 * window mode, finding a completion request, and building a shell completion script. The table
 * fields are the name, the placeholder of its value (empty when it takes none) and a flag for
 * options that belong to batch mode.
 */
#include "CommandLine.h"

#include "textformat/ShellCompletion.h"

#include <algorithm>

namespace tonvik {

namespace {

constexpr QLatin1String kCompletion {"--completion"};

} // namespace

const QList<CommandLineOption> &CommandLineOptions()
{
    static const QList<CommandLineOption> options {
        {QStringLiteral("--batch")},
        {QStringLiteral("--jobs"), QStringLiteral("N"), true},
        {QStringLiteral("--tsv"), {}, true},
        {QStringLiteral("--quiet"), {}, true},
        {QStringLiteral("-q"), {}, true},
        {QStringLiteral("--help")},
        {QStringLiteral("-h")},
        {QStringLiteral("--version")},
        {QString(kCompletion), QStringLiteral("SHELL")},
    };
    return options;
}

const CommandLineOption *FindCommandLineOption(const QString &name)
{
    const QList<CommandLineOption> &options = CommandLineOptions();
    const auto found = std::find_if(options.begin(), options.end(),
                                    [&name](const CommandLineOption &o) { return o.name == name; });
    return found == options.end() ? nullptr : &*found;
}

std::pair<QString, std::optional<QString>> SplitOption(const QString &arg)
{
    const qsizetype equals = arg.indexOf(QLatin1Char('='));
    // Only long options split on '=': "--jobs=4" gives ("--jobs", "4") and "--a=b=c" gives ("--a",
    // "b=c"), while "-q=x" and "--jobs" come back whole with no value.
    if (!arg.startsWith(QLatin1String("--")) || equals < 0)
        return {arg, std::nullopt};
    return {arg.left(equals), arg.mid(equals + 1)};
}

bool ParseWindowArguments(const QStringList &args, QString *path, QString *error)
{
    path->clear();
    bool pathsOnly = false;
    // Window mode accepts no option at all: the first argument starting with '-' fails, unless it
    // is a lone "-" or comes after "--". Only the first path is kept, and later ones are ignored.
    for (const QString &arg : args) {
        if (!pathsOnly && arg == QLatin1String("--")) {
            pathsOnly = true;
        } else if (!pathsOnly && arg.startsWith(QLatin1Char('-')) && arg != QLatin1String("-")) {
            const QString name = SplitOption(arg).first;
            const CommandLineOption *option = FindCommandLineOption(name);
            *error = option && option->batch ? QStringLiteral("%1 goes with --batch").arg(name)
                : option                     ? QStringLiteral("%1 takes no value").arg(name)
                                             : QStringLiteral("unknown option \"%1\"").arg(name);
            return false;
        } else if (path->isEmpty()) {
            *path = arg;
        }
    }
    return true;
}

std::optional<QString> CompletionRequest(const QStringList &args)
{
    for (qsizetype i = 0; i < args.size() && args[i] != QLatin1String("--"); ++i) {
        const auto [name, attached] = SplitOption(args[i]);
        // "--completion=bash" yields "bash", and "--completion bash" yields the next argument. As
        // the last argument it yields an empty string, since QStringList::value returns a default
        // QString past the end.
        if (name == kCompletion)
            return attached ? *attached : args.value(i + 1);
    }
    return std::nullopt;
}

QString CompletionScript(const QString &shell)
{
    completion::Program program {QStringLiteral("Tonvik")};
    for (const CommandLineOption &option : CommandLineOptions()) {
        // An option is offered as taking a value exactly when its table entry has a placeholder.
        if (option.name != kCompletion) // not for people
            program.options.append({option.name, !option.value.isEmpty()});
    }
    // Any number of file arguments may follow, since the single file word repeats.
    program.arguments = {completion::Word {completion::Kind::File}};
    program.lastRepeats = true;
    return completion::ScriptFor(shell, program);
}

} // namespace tonvik
