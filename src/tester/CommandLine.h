#pragma once
// Tonvik's command line: the options it knows, how an option and its value
// are read ("--jobs 4" and "--jobs=4" alike), the window's own arguments, and
// the shell completion scripts made from the same options.

#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

namespace tonvik {

struct CommandLineOption
{
    QString name;       // "--jobs", "-q"
    QString value = {}; // the value's name ("N"); empty: a switch
    bool batch = false; // only with --batch
};

// Every option; the hidden --completion SHELL last.
const QList<CommandLineOption> &CommandLineOptions();
// The option of that name, or nullptr.
const CommandLineOption *FindCommandLineOption(const QString &name);
// "--name=value" as its name and value; any other argument as it is, with no value.
std::pair<QString, std::optional<QString>> SplitOption(const QString &arg);

// The window's arguments (without the program name): "[--] [PATH...]", of
// which the first path counts. false on bad usage (an option, which the
// window does not take), with the reason in error; otherwise path is the
// first path or empty.
bool ParseWindowArguments(const QStringList &args, QString *path, QString *error);

// The value of --completion (next argument or after "="), when the
// arguments (without the program name) ask for the completion script before
// any "--"; an empty value when it is missing.
std::optional<QString> CompletionRequest(const QStringList &args);
// The completion script for "bash" or "zsh"; empty for any other shell.
QString CompletionScript(const QString &shell);

} // namespace tonvik
