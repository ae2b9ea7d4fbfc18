#include "app/BatchMain.h"

#include "app/BatchCommand.h"
#include "app/ConsoleFrontend.h"
#include "app/StopSignals.h"
#include "core/ProgramVersion.h"
#include "core/AlbumTable.h"
#include "core/OperationFrame.h"
#include "core/SettingsStore.h"
#include "core/TextEscapes.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstring>
#include <exception>

namespace cq {

namespace {

// Words of text in lines of at most width characters, each starting with
// indent and ending with a line feed; a longer word stands alone.
QString WrappedText(const QString &text, const QString &indent, qsizetype width)
{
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
        "Options may stand before or after the command.\n"
        "\n"
        "Output: tables and lists go to standard output as TSV: one header line, then\n"
        "one record a line, cells separated by tabs, UTF-8. Inside a cell a backslash\n"
        "is written \\\\, a tab \\t, a carriage return \\r, a line feed \\n and every\n"
        "other control character \\xNN. Reading it:\n"
        "  python3: rows = csv.reader(f, delimiter='\\t', quoting=csv.QUOTE_NONE)\n"
        "           then undo the escapes of each cell\n"
        "  awk:     CQ_Quillon --batch scan renamer ~/Music |\n"
        "           awk -F'\\t' 'NR > 1 && $2 == \"1\" { print $3 \" -> \" $5 }'\n"
        "\n"
        "Messages, questions and summaries go to standard error, one line each, control\n"
        "characters escaped; while a long run works, a progress line too when standard\n"
        "error is a terminal. Exit status: 0 done, 1 the operation reported a failure\n"
        "or was stopped, 2 bad usage or a refused precondition. Ctrl+C (or SIGTERM)\n"
        "stops the operation after the item in hand, as the Stop button does; a second\n"
        "one ends the program at once.\n"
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
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

// The usage of one command, for COMMAND --help.
QString CommandHelpText(const BatchCommand &command)
{
    QString summary = command.summary;
    if (!summary.isEmpty())
        summary[0] = summary[0].toUpper(); // a sentence of its own here
    return QStringLiteral("Usage: CQ_Quillon --batch [--settings PATH] [--yes | --no | --dry-run] "
                          "[--quiet] %1\n\n%2.\n\n"
                          "Example:\n  %3\n")
        .arg(CommandSynopsis(command), summary, command.example);
}

struct BatchOptions
{
    bool help = false;
    bool version = false;
    bool yes = false;
    bool no = false;
    bool dryRun = false;
    bool quiet = false;
    QString settingsPath;
    QString command;
    QStringList args;
    QString error; // bad usage, when not empty
};

// The program's own options count before and after the command, up to "--";
// any other argument after the command is the command's (its folder, its own
// options such as --mode). Everything after "--" is an argument.
BatchOptions ParseOptions(const QStringList &arguments)
{
    BatchOptions options;
    const QString needsPath = QStringLiteral("--settings needs a path to a Settings.ini file");
    bool optionsEnded = false;
    const auto positional = [&options](const QString &arg) {
        if (options.command.isEmpty())
            options.command = arg;
        else
            options.args << arg;
    };
    for (int i = 1; i < arguments.size(); ++i) { // past the program name
        const QString &arg = arguments[i];
        if (optionsEnded || !arg.startsWith(QLatin1Char('-')) || arg == QLatin1String("-")) {
            positional(arg);
        } else if (arg == QLatin1String("--")) {
            optionsEnded = true;
        } else if (arg == QLatin1String("--batch")) {
            continue;
        } else if (arg == QLatin1String("--help") || arg == QLatin1String("-h")) {
            options.help = true;
        } else if (arg == QLatin1String("--version")) {
            options.version = true;
        } else if (arg == QLatin1String("--yes")) {
            options.yes = true;
        } else if (arg == QLatin1String("--no")) {
            options.no = true;
        } else if (arg == QLatin1String("--dry-run")) {
            options.dryRun = true;
        } else if (arg == QLatin1String("--quiet") || arg == QLatin1String("-q")) {
            options.quiet = true;
        } else if (arg == QLatin1String("--settings")) {
            if (i + 1 >= arguments.size() || arguments[i + 1].isEmpty()) {
                options.error = needsPath;
                return options;
            }
            options.settingsPath = arguments[++i];
        } else if (arg.startsWith(QLatin1String("--settings="))) {
            options.settingsPath = arg.mid(int(std::strlen("--settings=")));
            if (options.settingsPath.isEmpty()) {
                options.error = needsPath;
                return options;
            }
        } else if (!options.command.isEmpty()) {
            options.args << arg; // the command's own option
        } else {
            options.error = QStringLiteral("unknown option \"%1\"").arg(arg);
            return options;
        }
    }
    if (options.yes && options.no)
        options.error = QStringLiteral("--yes and --no exclude each other");
    else if (options.yes && options.dryRun)
        options.error = QStringLiteral("--yes and --dry-run exclude each other");
    return options;
}

// Qt's own warnings may quote a file name; they reach standard error on one
// line with its control characters escaped like every other message.
void EscapedQtMessage(QtMsgType, const QMessageLogContext &, const QString &text)
{
    const QByteArray bytes = EscapedMessageText(text).toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stderr);
    std::fflush(stderr);
}

} // namespace

bool IsBatchInvocation(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--batch") == 0 || std::strcmp(argv[i], "--help") == 0
            || std::strcmp(argv[i], "-h") == 0 || std::strcmp(argv[i], "--version") == 0)
            return true;
    }
    return false;
}

int RunBatch(int argc, char **argv)
{
    InstallStopSignals();
    KeepRawArguments(argc, argv);
    qInstallMessageHandler(EscapedQtMessage);
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QString::fromLatin1(kProgramName));
    QCoreApplication::setApplicationVersion(QString::fromLatin1(kProgramVersion));

    const BatchOptions options = ParseOptions(QCoreApplication::arguments());
    ConsoleFrontend frontend(options.yes, stderr,
                             options.quiet ? ConsoleProgress::Never : ConsoleProgress::IfTerminal);
    const QString caption = QString::fromLatin1(kProgramName);
    const QString tryHelp = QStringLiteral("\nTry CQ_Quillon --help.");

    if (!options.error.isEmpty()) {
        frontend.Message(caption, options.error + tryHelp, MessageIcon::Error);
        return kExitUsage;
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
        const QString iniPath = QDir::toNativeSeparators(
            QFileInfo(options.settingsPath).absoluteFilePath());
        const bool read = LoadSettingsFile(iniPath, settings, &unreadable);
        if (!read && (unreadable.isEmpty() || unreadable.front().path != iniPath)) {
            frontend.Message(
                caption, QStringLiteral("settings file not found: %1").arg(options.settingsPath),
                MessageIcon::Error);
            return kExitUsage;
        }
    } else {
        LoadSettings(SettingsFolder(), settings, &unreadable);
    }
    // The defaults are no stand-in for settings that are there: a clean with
    // the default masks would delete what the user never listed.
    for (const UnreadablePath &file : unreadable)
        frontend.Message(
            caption, QStringLiteral("cannot read settings file %1: %2").arg(file.path, file.reason),
            MessageIcon::Error);
    if (!unreadable.isEmpty())
        return kExitUsage;

    AlbumTable table;
    OperationState operations;
    frontend.StopWhen(&operations, StopSignalled);
    QFile out;
    if (!out.open(stdout, QIODevice::WriteOnly)) {
        frontend.Message(caption, QStringLiteral("cannot write to standard output"),
                         MessageIcon::Error);
        return kExitFailed;
    }
    BatchContext context {settings, frontend,        table,        operations,
                          out,      options.command, options.args, options.dryRun};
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
        if (status == kExitDone)
            status = kExitFailed;
    }
    return status;
}

} // namespace cq
