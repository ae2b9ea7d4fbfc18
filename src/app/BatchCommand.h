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

#include <QString>
#include <QStringList>

#include <functional>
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
    QStringList args; // the arguments after the command name
    // --dry-run: a command that changes files changes nothing and prints what
    // it would change.
    bool dryRun = false;
};

struct Outcome;

// The exit status of an operation's outcome: a question answered No or a
// refused precondition is bad usage, a stop or any failed item a failure,
// everything else done.
int ExitStatusOf(const Outcome &outcome);

struct BatchCommand
{
    QString name;
    QString arguments; // argument synopsis for the usage line
    QString summary;   // what it does, one line
    QString example;   // one command line a user may copy, for the command's --help
    std::function<int(BatchContext &)> run;
    // What standard output gets, for the command's --help: the columns of its
    // table by the names the header line gives them, or what else it prints.
    QString output;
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

// The program's arguments as the system gave them, kept before they are
// decoded: a name whose bytes are not valid UTF-8 decodes to a different name.
void KeepRawArguments(int argc, char **argv);
// An argument (as decoded) came from bytes that are not valid UTF-8: reports
// that the program cannot work with such a start folder, in its own spelling
// of the bytes, and returns true. false for every other argument.
bool RefuseUnreadableArgument(BatchContext &context, const QString &argument);

struct BatchCommandRegistration
{
    explicit BatchCommandRegistration(BatchCommand command)
    {
        RegisterBatchCommand(std::move(command));
    }
};

} // namespace cq
