/*
 * Turns the command line into either a start folder for the window front or one run of a
 * registered batch command. RunBatch installs stop signals and a Qt message handler, makes the
 * application object and parses the arguments against ProgramOptions and the named command's own
 * options. It then settles parse errors, --completion, --help, --version and command lookup, and
 * only then loads settings and calls the command with a BatchContext. Results go to standard
 * output and messages to standard error. After the command, a stop signal, unreadable folders or a
 * failed flush of standard output turn a done status into a failure.
 */
#include "app/BatchMain.h"

#include "app/ArgumentFileLinks.h"
#include "app/BatchCommand.h"
#include "app/ConsoleFrontend.h"
#include "app/CompletionScript.h"
#include "app/StopSignals.h"
#include "core/ProgramVersion.h"
#include "core/AlbumTable.h"
#include "core/OperationFrame.h"
#include "core/SettingsStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstring>
#include <exception>
#include <optional>
#include <utility>

namespace cq {

namespace {

// Words of text in lines of at most width characters, each starting with
// indent and ending with a line feed; a longer word stands alone.
QString WrappedText(const QString &text, const QString &indent, qsizetype width)
{
    // A word joins the line while the line stays within width; the check on indent size puts a
    // word longer than width on a line of its own rather than after an empty line. With indent "
    // " and width 6, "a bb ccc" gives "  a bb" (3+1+2 = 6 fits) and then "  ccc", each ending in a
    // line feed; empty text gives the indent and a line feed.
    QString out;
    QString line = indent;
    for (const QString &word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (line.size() > indent.size() && line.size() + 1 + word.size() > width) {
            out += line + QLatin1Char('\n');
            line = indent;
        }
        if (line.size() > indent.size())
            line += QLatin1Char(' ');
        line += word;
    }
    return out + line + QLatin1Char('\n');
}

// The fixed text ends with the Commands heading; the commands follow in name order from
// BatchCommands, each summary indented six spaces.
QString HelpText()
{
    QString text = QStringLiteral(
        "Usage: CQ_Quillon [FOLDER]\n"
        "       CQ_Quillon --batch [--settings PATH] [--yes | --no | --dry-run] [--quiet]\n"
        "                  COMMAND [ARGUMENTS...]\n"
        "       CQ_Quillon --batch COMMAND --help\n"
        "       CQ_Quillon --help | --version\n"
        "\n"
        "Without --batch the program opens its window; FOLDER becomes the start folder.\n"
        "\n"
        "Options:\n"
        "  --batch          run COMMAND without a window\n"
        "  --settings PATH  use this Settings.ini (ReplaceStr.txt beside it); never\n"
        "                   saved\n"
        "  --yes            answer Yes / OK to every question and allow the changes a\n"
        "                   scan makes on its own (default: No / Cancel, and each such\n"
        "                   change is only reported)\n"
        "  --no             answer No / Cancel to every question and allow no change a\n"
        "                   scan would make on its own: the default, said outright\n"
        "  --dry-run        change nothing: rename, tag, clean and arrange print what\n"
        "                   they would change (the table with the statuses they would\n"
        "                   set) and ask nothing; every other question is answered No\n"
        "  -q, --quiet      no progress line on standard error\n"
        "  -h, --help       show this help; after a command, that command's usage\n"
        "  --version        show the program's version\n"
        "  --               every argument after it is a folder or file name\n"
        "\n"
        "Options may stand before or after the command. A value follows its option\n"
        "or an \"=\" (--settings=PATH, --mode=fill).\n"
        "\n"
        "Output: tables and lists go to standard output as TSV: one header line that\n"
        "names the columns in ASCII words (Kind, Check, Name, Ext, NewName, Status,\n"
        "Number, Title, Artist, Year, Album, Path, ...; the same word for the same\n"
        "content in every table, COMMAND --help names its own), then one record a\n"
        "line, cells separated by tabs, UTF-8. Inside a cell a backslash is written\n"
        "\\\\, a tab \\t, a carriage return \\r, a line feed \\n and every other control\n"
        "character \\xNN. Reading it:\n"
        "  python3: rows = csv.reader(f, delimiter='\\t', quoting=csv.QUOTE_NONE)\n"
        "           then undo the escapes of each cell\n"
        "  awk:     CQ_Quillon --batch scan renamer ~/Music |\n"
        "           awk -F'\\t' 'NR > 1 && $2 == \"1\" { print $3 \" -> \" $5 }'\n"
        "\n"
        "Messages, questions, counts and summaries go to standard error, one line each,\n"
        "starting with \"CQ_Quillon: \", control characters escaped; while a long run\n"
        "works, a progress line too when standard error is a terminal. Exit status:\n"
        "0 done, 1 the operation reported a failure or was stopped, 2 bad usage or a\n"
        "refused precondition. Ctrl+C (or SIGTERM) stops the operation after the item\n"
        "in hand, as the Stop button does; a second one ends the program at once.\n"
        "\n"
        "Commands:\n");
    // Each command's synopsis, then its summary beneath it, wrapped to 80 columns.
    for (const BatchCommand &command : BatchCommands())
        text += QStringLiteral("  ") + CommandSynopsis(command) + QLatin1Char('\n')
            + WrappedText(command.summary, QStringLiteral("      "), 80);
    return text;
}

void WriteStdout(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    // The text goes out as UTF-8 bytes and is flushed at once, ahead of anything written to
    // standard error later.
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

// The usage of one command, for COMMAND --help: what it does, what standard
// output gets (the columns of its table), an example.
QString CommandHelpText(const BatchCommand &command)
{
    QString summary = command.summary;
    // The summary gets a capital first letter and the template adds its full stop, so "move
    // covers" becomes "Move covers."; the Output paragraph is left out when the command states no
    // output.
    if (!summary.isEmpty())
        summary[0] = summary[0].toUpper(); // a sentence of its own here
    QString output;
    if (!command.output.isEmpty())
        output = WrappedText(QStringLiteral("Output: ") + command.output + QLatin1Char('.'),
                             QString(), 80)
            + QLatin1Char('\n');
    return QStringLiteral("Usage: CQ_Quillon --batch [--settings PATH] [--yes | --no | --dry-run] "
                          "[--quiet] %1\n\n%2.\n\n%3"
                          "Example:\n  %4\n")
        .arg(CommandSynopsis(command), summary, output, command.example);
}

// Everything ParseOptions learns from the arguments; RunBatch goes on only when error is empty.
struct BatchOptions
{
    bool help = false;
    bool version = false;
    bool yes = false;
    bool no = false;
    bool dryRun = false;
    bool quiet = false;
    QString settingsPath;
    QString completionShell; // --completion SHELL: print the completion script
    QString command;
    QStringList args;
    QList<std::pair<QString, QString>> commandOptions;
    QString error; // bad usage, when not empty
};

// "--name=value" as its name and value; any other argument as it is, with no value.
std::pair<QString, std::optional<QString>> SplitOption(const QString &arg)
{
    // "--mode=fill" gives ("--mode", "fill") and "--a=b=c" splits at the first "=" into ("--a",
    // "b=c"); a single-dash "-q=1" stays whole and so matches no option.
    const qsizetype equals = arg.indexOf(QLatin1Char('='));
    if (!arg.startsWith(QLatin1String("--")) || equals < 0)
        return {arg, std::nullopt};
    return {arg.left(equals), arg.mid(equals + 1)};
}

QString NeedsValueText(const BatchOption &option)
{
    // --settings has its own wording; any other option names its value, as in "--completion needs
    // a value (SHELL)".
    if (option.name == QLatin1String("--settings"))
        return QStringLiteral("--settings needs a path to a Settings.ini file");
    return QStringLiteral("%1 needs a value (%2)").arg(option.name, option.value);
}

const BatchOption *FindOption(const std::vector<BatchOption> &options, const QString &name)
{
    const auto found = std::find_if(options.begin(), options.end(),
                                    [&name](const BatchOption &o) { return o.name == name; });
    return found == options.end() ? nullptr : &*found;
}

// The program's own options count before and after the command, up to "--";
// after the command, the options that command lists count too and are
// handed to it apart from its arguments (its folder, say). An option takes
// its value as the next argument or after "=". Everything after "--" is an
// argument.
BatchOptions ParseOptions(const QStringList &arguments)
{
    // One pass over the arguments fills BatchOptions; any error returns at once with the error
    // text set.
    BatchOptions options;
    const BatchCommand *command = nullptr;
    const std::vector<BatchOption> programOptions = ProgramOptions();
    bool optionsEnded = false;
    // A mistake with the command's options shows its usage; any other, the help's way.
    const auto fail = [&options](const QString &text, const BatchCommand *usage = nullptr) {
        options.error = text
            + (usage ? QStringLiteral("\nusage: CQ_Quillon --batch ") + CommandSynopsis(*usage)
                     : QStringLiteral("\nTry CQ_Quillon --help."));
        return options;
    };
    for (int i = 1; i < arguments.size(); ++i) { // past the program name
        const QString &arg = arguments[i];
        // A bare word, a lone "-", or anything after "--" becomes the command while none is set,
        // and after that an argument.
        if (optionsEnded || !arg.startsWith(QLatin1Char('-')) || arg == QLatin1String("-")) {
            if (options.command.isEmpty()) {
                options.command = arg;
                // command stays null for an unknown name, but the name is kept so it can be
                // reported.
                command = FindBatchCommand(arg);
            } else {
                options.args << arg;
            }
            continue;
        }
        if (arg == QLatin1String("--")) {
            optionsEnded = true;
            continue;
        }
        const auto [name, attached] = SplitOption(arg);
        const BatchOption *option = FindOption(programOptions, name);
        // Program options are looked up first, so a command option with a program option's name is
        // never reached; a command's own option given before the command's name is not known yet
        // and fails as unknown.
        if (!option && command)
            option = FindOption(command->options, name);
        if (!option) {
            // Once an unknown command is named, unknown options become its arguments, so RunBatch
            // reports the unknown command and not an option.
            if (!options.command.isEmpty() && !command) {
                options.args << arg; // the unknown command is what gets reported
                continue;
            }
            return fail(
                command ? QStringLiteral("unknown option \"%1\" for %2").arg(name, options.command)
                        : QStringLiteral("unknown option \"%1\"").arg(name),
                command);
        }
        // A mistake with a program option points to the general help, and a mistake with the
        // command's option to that command's usage.
        const BatchCommand *usage = FindOption(programOptions, name) ? nullptr : command;
        QString value;
        // A switch refuses an attached value. An option that needs a value takes the attached one,
        // or else the next argument even if it starts with "-": "--settings --yes" reads "--yes"
        // as the path.
        if (option->value.isEmpty()) {
            if (attached)
                return fail(QStringLiteral("%1 takes no value").arg(name), usage);
        } else if (attached) {
            value = *attached;
        } else if (i + 1 < arguments.size()) {
            value = arguments[++i];
        } else {
            return fail(NeedsValueText(*option), usage);
        }
        // An empty value, as in "--settings=", counts as missing.
        if (!option->value.isEmpty() && value.isEmpty())
            return fail(NeedsValueText(*option), usage);

        // Known program options set their fields and --batch sets nothing; any other matched
        // option is the command's own and is kept with its value, in the order given.
        if (option->name == QLatin1String("--help") || option->name == QLatin1String("-h"))
            options.help = true;
        else if (option->name == QLatin1String("--version"))
            options.version = true;
        else if (option->name == QLatin1String("--yes"))
            options.yes = true;
        else if (option->name == QLatin1String("--no"))
            options.no = true;
        else if (option->name == QLatin1String("--dry-run"))
            options.dryRun = true;
        else if (option->name == QLatin1String("--quiet") || option->name == QLatin1String("-q"))
            options.quiet = true;
        else if (option->name == QLatin1String("--settings"))
            options.settingsPath = value;
        else if (option->name == QLatin1String("--completion"))
            options.completionShell = value;
        else if (option->name != QLatin1String("--batch"))
            options.commandOptions.append({name, value}); // the command's own
    }
    // These checks come after the loop, so the conflicting options may stand in any order.
    if (options.yes && options.no)
        return fail(QStringLiteral("--yes and --no exclude each other"));
    if (options.yes && options.dryRun)
        return fail(QStringLiteral("--yes and --dry-run exclude each other"));
    return options;
}

// Qt's own warnings may quote a file name; they reach standard error on one
// line with its control characters escaped, after the program's name, like
// every other message.
void EscapedQtMessage(QtMsgType, const QMessageLogContext &, const QString &text)
{
    // The message type and context are ignored: each message is made one line by ConsoleLine with
    // no caption, written and flushed.
    const QByteArray bytes = ConsoleLine(QString(), text).toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stderr);
    std::fflush(stderr);
}

} // namespace

std::vector<BatchOption> ProgramOptions()
{
    // An empty value name makes a switch; a value name makes an option that needs a value.
    const auto option = [](const char *name, const char *value = "", QStringList choices = {}) {
        return BatchOption {QString::fromLatin1(name), QString::fromLatin1(value), choices};
    };
    return {option("--batch"),
            option("--settings", "PATH"),
            option("--yes"),
            option("--no"),
            option("--dry-run"),
            option("--quiet"),
            option("-q"),
            option("--help"),
            option("-h"),
            option("--version"),
            option(kCompletionOption, "SHELL", {QStringLiteral("bash"), QStringLiteral("zsh")})};
}

bool IsBatchInvocation(int argc, char **argv)
{
    // Works on the raw argv before any application object exists, and stops at "--", so a folder
    // named --batch after it does not count.
    for (int i = 1; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
        for (const char *name : {"--batch", "--help", "-h", "--version", kCompletionOption}) {
            const std::size_t length = std::strlen(name);
            // A name matches whole, or, for a double-dash name, followed by "=": "--help=x"
            // matches, but "--batchx" and "-h=x" do not.
            if (std::strncmp(argv[i], name, length) == 0
                && (argv[i][length] == '\0' || (name[1] == '-' && argv[i][length] == '=')))
                return true;
        }
    }
    return false;
}

// The window front takes at most one start folder and no option; an option listed in
// ProgramOptions is reported as belonging with --batch, any other as unknown.
bool ParseWindowArguments(const QStringList &arguments, QString *folder, QString *error)
{
    folder->clear();
    bool optionsEnded = false;
    bool given = false;
    for (int i = 1; i < arguments.size(); ++i) { // past the program name
        const QString &arg = arguments[i];
        // "--" is special only the first time; after it every argument, "--" included, is taken as
        // a folder name.
        if (!optionsEnded && arg == QLatin1String("--")) {
            optionsEnded = true;
        } else if (!optionsEnded && arg.startsWith(QLatin1Char('-')) && arg != QLatin1String("-")) {
            const QString name = SplitOption(arg).first;
            *error = FindOption(ProgramOptions(), name)
                ? QStringLiteral("%1 goes with --batch").arg(name)
                : QStringLiteral("unknown option \"%1\"").arg(name);
            return false;
        } else if (given) {
            *error = QStringLiteral("the window takes one start folder, not \"%1\" too").arg(arg);
            return false;
        } else {
            *folder = arg;
            given = true;
        }
    }
    return true;
}

int RunBatch(int argc, char **argv)
{
    // Both are installed before the application object is made, so a Qt warning raised while it is
    // built already goes through the handler.
    InstallStopSignals();
    qInstallMessageHandler(EscapedQtMessage);
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QString::fromLatin1(kProgramName));
    QCoreApplication::setApplicationVersion(QString::fromLatin1(kProgramVersion));

    // Called after the application object exists, which on Windows lets ProgramArguments take the
    // arguments from that object.
    const BatchOptions options = ParseOptions(ProgramArguments(argc, argv));
    // The front end is made before any check, so parse errors reach standard error through it too.
    ConsoleFrontend frontend(options.yes, stderr,
                             options.quiet ? ConsoleProgress::Never : ConsoleProgress::IfTerminal);
    const QString caption = QString::fromLatin1(kProgramName);
    const QString tryHelp = QStringLiteral("\nTry CQ_Quillon --help.");

    // The order matters: a parse error first, then --completion, help without a command,
    // --version, a missing or unknown command, and last the command's own --help. So --help after
    // an unknown command reports the unknown command.
    if (!options.error.isEmpty()) {
        frontend.Message(caption, options.error, MessageIcon::Error);
        return kExitUsage;
    }
    if (!options.completionShell.isEmpty()) {
        const QString script = CompletionScript(options.completionShell);
        // An empty script means CompletionScript does not know that shell.
        if (script.isEmpty()) {
            frontend.Message(caption,
                             QStringLiteral("--completion takes bash or zsh, not \"%1\"")
                                 .arg(options.completionShell),
                             MessageIcon::Error);
            return kExitUsage;
        }
        WriteStdout(script);
        return kExitDone;
    }
    if (options.help && options.command.isEmpty()) {
        WriteStdout(HelpText());
        return kExitDone;
    }
    if (options.version) {
        WriteStdout(caption + QLatin1Char(' ') + ProgramVersionText() + QLatin1Char('\n'));
        return kExitDone;
    }
    if (options.command.isEmpty()) {
        frontend.Message(caption, QStringLiteral("no command given") + tryHelp, MessageIcon::Error);
        return kExitUsage;
    }
    const BatchCommand *command = FindBatchCommand(options.command);
    if (!command) {
        frontend.Message(caption,
                         QStringLiteral("unknown command \"%1\"").arg(options.command) + tryHelp,
                         MessageIcon::Error);
        return kExitUsage;
    }
    if (options.help) {
        WriteStdout(CommandHelpText(*command));
        return kExitDone;
    }

    // Settings are read once and never written back in batch mode.
    SettingsModel settings;
    QList<UnreadablePath> unreadable;
    if (!options.settingsPath.isEmpty()) {
        // The links live only in this block; the settings file and the file beside it are read
        // through them before it ends and they are removed.
        ArgumentFileLinks links; // for a path that is not UTF-8
        // The replace list's file name goes in besideNames, so that file can be reached beside the
        // link as it is beside the settings file.
        const QString path = links.ReadablePath(options.settingsPath, {kReplaceListFileName});
        const QString iniPath = path.isEmpty()
            ? QString()
            : QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
        const bool read = !iniPath.isEmpty() && LoadSettingsFile(iniPath, settings, &unreadable);
        // "Not found" is reported only when nothing was read and the first unreadable entry is not
        // this file; a file that exists but cannot be read is reported by the loop below. An empty
        // path from a failed link also lands here.
        if (!read && (unreadable.isEmpty() || unreadable.front().path != iniPath)) {
            frontend.Message(
                caption, QStringLiteral("settings file not found: %1").arg(options.settingsPath),
                MessageIcon::Error);
            return kExitUsage;
        }
    } else {
        // Without --settings, the settings come from SettingsFolder.
        LoadSettings(SettingsFolder(), settings, &unreadable);
    }
    // The defaults are no stand-in for settings that are there: a clean with
    // the default masks would delete what the user never listed.
    for (const UnreadablePath &file : unreadable)
        frontend.Message(
            caption, QStringLiteral("cannot read settings file %1: %2").arg(file.path, file.reason),
            MessageIcon::Error);
    // Any unreadable settings file ends the run with kExitUsage before the command starts.
    if (!unreadable.isEmpty())
        return kExitUsage;

    AlbumTable table;
    OperationState operations;
    // StopSignalled is given to the front end as the test for stopping the operations.
    frontend.StopWhen(&operations, StopSignalled);
    QFile out;
    // QFile wraps the C standard output stream; its writes are flushed and checked after the
    // command.
    if (!out.open(stdout, QIODevice::WriteOnly)) {
        frontend.Message(caption, QStringLiteral("cannot write to standard output"),
                         MessageIcon::Error);
        return kExitFailed;
    }
    BatchContext context {settings,
                          frontend,
                          table,
                          operations,
                          out,
                          options.command,
                          options.args,
                          options.dryRun,
                          options.commandOptions};
    // status stays kExitFailed if the command throws; only std::exception is caught.
    int status = kExitFailed;
    try {
        status = command->run(context);
    } catch (const std::exception &error) {
        // A command that throws has failed; say so instead of aborting.
        frontend.Message(caption,
                         QStringLiteral("%1 failed: %2")
                             .arg(options.command, QString::fromLocal8Bit(error.what())),
                         MessageIcon::Error);
        status = kExitFailed;
    }
    // A signal that came when no operation tested for it still fails the run.
    if (status == kExitDone && StopSignalled())
        status = kExitFailed;
    // So do folders that could not be read: the result leaves them out.
    operations.TellUnreadableFolders(frontend);
    if (status == kExitDone && operations.UnreadableFoldersTold() > 0)
        status = kExitFailed;
    // Standard output is buffered: a full disk or a closed pipe may show only
    // now, and a result that did not reach it in full is no success.
    const bool flushed = !out.isOpen() || out.flush();
    if (std::fflush(stdout) != 0 || std::ferror(stdout) || !flushed) {
        frontend.Message(caption, QStringLiteral("cannot write to standard output"),
                         MessageIcon::Error);
        // A failed flush only lowers a done status; an earlier failure or usage status stays as it
        // is.
        if (status == kExitDone)
            status = kExitFailed;
    }
    return status;
}

} // namespace cq
