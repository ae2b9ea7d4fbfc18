#pragma once
// The commands of the --batch front. Each command lives in its own file and
// registers itself with a static BatchCommandRegistration, so a new command
// needs no edit here:
//
//     static const cq::BatchCommandRegistration kShowLayout{{
//         QStringLiteral("show-layout"), QStringLiteral("renamer|tagger|cleaner"),
//         QStringLiteral("print the columns of a layout"),
//         QStringLiteral("CQ_Quillon --batch show-layout tagger"), RunShowLayout,
//         QStringLiteral("TSV with the columns Column, Name, Caption")}};
//
// Standard output gets the command's result alone: a table as TSV, whose
// header names the columns in ASCII CamelCase words, the same word for the
// same content in every table. Everything else (messages, questions, counts,
// summaries) goes to standard error, each line starting with "CQ_Quillon: ".
//
// A command's own options follow its name and are listed with it (see
// BatchOption); the front takes "--name VALUE" and "--name=VALUE" alike,
// refuses any option the command does not list and hands the command its
// options apart from its arguments.

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

class QIODevice;

namespace cq {

class AlbumTable;
class Frontend;
class OperationState;
struct SettingsModel;

// Exit status of the program in batch mode.
enum BatchExit : int {
    kExitDone = 0,
    kExitFailed = 1, // the operation reported a failure
    kExitUsage = 2,  // bad usage or a refused precondition
};

// What a command works with. Settings are loaded once and never saved in
// batch mode.
struct BatchContext
{
    SettingsModel &settings;
    Frontend &frontend;
    AlbumTable &table;
    OperationState &operations;
    QIODevice &out;   // standard output: command results only
    QString command;  // the command's name as given
    QStringList args; // the arguments after the command name, its options left out
    // --dry-run: a command that changes files changes nothing and prints what
    // it would change.
    bool dryRun = false;
    // The command's options as given, in order: the name and its value
    // (empty for a switch).
    QList<std::pair<QString, QString>> options = {};
};

// The value given last for the command's option name; nullopt when it was not
// given (a switch given has an empty value).
std::optional<QString> OptionValue(const BatchContext &context, const QString &name);

struct Outcome;

// The exit status of an operation's outcome: a question answered No or a
// refused precondition is bad usage, a stop or any failed item a failure,
// everything else done.
int ExitStatusOf(const Outcome &outcome);

// An option of one command.
struct BatchOption
{
    QString name;             // "--mode"
    QString value = {};       // the value's name in the synopsis ("N", "URL"); empty: a switch
    QStringList choices = {}; // the values it takes, when they are a fixed set
};

struct BatchCommand
{
    QString name;
    QString arguments; // argument synopsis for the usage line
    QString summary;   // what it does, one line
    QString example;   // one command line a user may copy, for the command's --help
    std::function<int(BatchContext &)> run;
    // What standard output gets, for the command's --help: the columns of its
    // table by the names the header line gives them, or what else it prints.
    QString output = {};
    std::vector<BatchOption> options = {}; // its own options, each named in arguments too
};

// The command's name and its argument synopsis, as usage lines show them.
QString CommandSynopsis(const BatchCommand &command);

void RegisterBatchCommand(BatchCommand command);
// Every registered command, sorted by name.
std::vector<BatchCommand> BatchCommands();
// nullptr when no command has that name.
const BatchCommand *FindBatchCommand(const QString &name);
// The end of a --dry-run: one line on standard error saying how many rows or
// files would change and that nothing did. Returns outcome with its refusals
// counted as failures, so the exit status is the one the real run would
// have when those rows fail.
Outcome ReportDryRun(BatchContext &context, Outcome outcome);
// Reports a usage error of a command through the front end and returns kExitUsage.
int BatchUsageError(BatchContext &context, const QString &text);

// The command's one argument, a start folder, as the start folder box takes
// it and made absolute (operations set the working folder back when they
// end). false when the usage is wrong (reported) or the folder is missing
// (the Scan command's message shown); *exitCode is then kExitUsage.
bool BatchStartFolder(BatchContext &context, QString *start, int *exitCode);

// The program's arguments, the program's name first. On POSIX systems they
// are bytes: valid UTF-8 is decoded and every other byte kept as its lone
// surrogate (textformat/KeptBytes.h), so a name that is not UTF-8 is neither
// lost nor mistaken for another. On Windows the application object has them
// as the system gave them (UTF-16); before it is made, they are read in the
// system's code page.
QStringList ProgramArguments(int argc, char **argv);
// An argument holds bytes that are not valid UTF-8: reports that the program
// cannot work with such a start folder, in its own spelling of the bytes,
// and returns true. false for every other argument.
bool RefuseUnreadableArgument(BatchContext &context, const QString &argument);

struct BatchCommandRegistration
{
    explicit BatchCommandRegistration(BatchCommand command)
    {
        RegisterBatchCommand(std::move(command));
    }
};

} // namespace cq
