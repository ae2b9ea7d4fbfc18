#include "BatchFront.h"
#include "CInstanceLink.h"
#include "CMainWindow.h"
#include "CWorkerPool.h"
#include "CommandLine.h"
#include "FilePaths.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <QStyle>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <utility>

namespace {

// Printed by --help, which like --version needs no display.
const char kUsage[]
    = "Usage: Tonvik [PATH]\n"
      "       Tonvik --batch [--jobs N] [--tsv] [--quiet] PATH...\n"
      "       Tonvik --help | --version\n"
      "\n"
      "Without --batch the window opens and checks PATH (a file or folder); a copy\n"
      "already running takes PATH instead.\n"
      "\n"
      "Options:\n"
      "  --batch     check the files and folders without a window and print the report\n"
      "  --jobs N    use N worker threads (1 to 64; default one per processor)\n"
      "  --tsv       print TSV even when standard output is a terminal\n"
      "  -q, --quiet no progress line on standard error\n"
      "  -h, --help  show this help\n"
      "  --version   show the program's version\n"
      "Options may stand after the paths; \"--\" ends them. A value follows its\n"
      "option or an \"=\" (--jobs=4).\n"
      "\n"
      "On a terminal --batch prints a line per file and a summary. Into a pipe or a\n"
      "file (or with --tsv) it prints TSV: a header line, then one line per checked\n"
      "file with the tab-separated columns Path, Result (passed or failed) and Error\n"
      "(the first damage found, e.g. \"LOST_SYNC @ 0m 03s\"; empty when passed), and\n"
      "the summary goes to standard error. In a cell a backslash is written \\\\, a\n"
      "tab \\t, a line feed \\n, a carriage return \\r and any other control\n"
      "character \\xNN. A byte of a file name that is not valid UTF-8 is shown as\n"
      "\\xNN too, in the lines, the summary and the Path cell alike: the cell, its\n"
      "escapes undone byte by byte, is the name's bytes. While standard error is a\n"
      "terminal a progress line shows the percent done, the files done, the time and\n"
      "the file in hand. To read the TSV:\n"
      "  Tonvik --batch ~/Music | awk -F'\\t' 'NR>1 && $2==\"failed\" {print $1}'\n"
      "  csv.reader(f, delimiter='\\t', quoting=csv.QUOTE_NONE)  # Python, then undo the escapes\n"
      "\n"
      "Messages on standard error start with \"Tonvik: \".\n"
      "\n"
      "Exit status with --batch: 0 every file passed, 1 some file failed (or the report\n"
      "could not be written in full), 2 bad usage.\n";

// A window needs a display server unless a window-system plugin was chosen
// by hand (QT_QPA_PLATFORM); without one Qt would end the program with an abort.
bool DisplayAvailable()
{
#if defined(_WIN32) || defined(__APPLE__)
    return true;
#else
    for (const char *name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
        const char *value = std::getenv(name);
        if (value && *value)
            return true;
    }
    return false;
#endif
}

// A display named that does not answer, or a plugin that will not start,
// ends the making of the application object with Qt's fatal message and an
// abort. While the object is made, that message is caught: the program says
// so in one line and exits with 2, and Qt's other messages of the attempt
// are held back, to be passed on once the window system has answered.
QList<std::pair<QtMsgType, QString>> &HeldQtMessages()
{
    static QList<std::pair<QtMsgType, QString>> held;
    return held;
}

void HoldQtMessage(QtMsgType type, const QMessageLogContext &, const QString &text)
{
    if (type != QtFatalMsg) {
        HeldQtMessages().append({type, text});
        return;
    }
    QString settings;
    for (const char *name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
        const QString value = qEnvironmentVariable(name);
        if (!value.isEmpty())
            settings += (settings.isEmpty() ? QString() : QStringLiteral(", "))
                + QString::fromLatin1(name) + QLatin1Char('=') + value;
    }
    const QString line = QStringLiteral("Tonvik: cannot open the window (%1): no window system "
                                        "answered; --batch checks files without one, see Tonvik "
                                        "--help\n")
                             .arg(tonvik::EscapedReportText(settings));
    std::fputs(line.toUtf8().constData(), stderr);
    std::fflush(stderr);
    std::_Exit(2);
}

void PassHeldQtMessages(QtMessageHandler previous)
{
    qInstallMessageHandler(previous);
    for (const auto &[type, text] : std::as_const(HeldQtMessages()))
        qt_message_output(type, QMessageLogContext(), text);
    HeldQtMessages().clear();
}

// One line on standard error for a command line the program cannot take.
int UsageError(const QString &text)
{
    std::fputs((QStringLiteral("Tonvik: ") + tonvik::EscapedReportText(text)
                + QStringLiteral("; see Tonvik --help\n"))
                   .toUtf8()
                   .constData(),
               stderr);
    return 2;
}

// Qt's own warnings in batch mode reach standard error as every message of
// the batch front does: after the program's name, control characters escaped.
void BatchQtMessage(QtMsgType, const QMessageLogContext &, const QString &text)
{
    const QByteArray line = (QStringLiteral("Tonvik: ") + tonvik::EscapedReportText(text)).toUtf8()
        + '\n';
    std::fwrite(line.constData(), 1, std::size_t(line.size()), stderr);
    std::fflush(stderr);
}

} // namespace

int main(int argc, char *argv[])
{
    const QStringList args = tonvik::PathArguments(argc, argv);
    if (const std::optional<QString> shell = tonvik::CompletionRequest(args)) {
        const QString script = tonvik::CompletionScript(*shell);
        if (script.isEmpty())
            return UsageError(QStringLiteral("--completion takes bash or zsh"));
        std::fputs(script.toUtf8().constData(), stdout);
        return 0;
    }
    // --help and --version win wherever they stand before "--", batch or not.
    for (int i = 1; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::puts("Tonvik version 1.5");
            return 0;
        }
    }
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--batch") == 0) {
            qInstallMessageHandler(BatchQtMessage);
            QCoreApplication app(argc, argv);
            // (On Windows only the application object has them as given.)
            return tonvik::BatchMain(tonvik::PathArguments(argc, argv), stdout, stderr);
        }
    }

    // Only the first path counts: one file or folder.
    QString path;
    QString error;
    if (!tonvik::ParseWindowArguments(args, &path, &error))
        return UsageError(error);
    if (!DisplayAvailable()) {
        std::fputs("Tonvik: no display to open the window on (DISPLAY and WAYLAND_DISPLAY are "
                   "not set); --batch checks files without one, see Tonvik --help\n",
                   stderr);
        return 2;
    }
    // The command line is the program's own (read above): Qt gets none of
    // it, so a path named like one of Qt's options stays a path.
    int qtArgc = 1;
    const QtMessageHandler previous = qInstallMessageHandler(HoldQtMessage);
    QApplication app(qtArgc, argv);
    PassHeldQtMessages(previous);
    QApplication::setApplicationName(QStringLiteral("Tonvik"));
    // Qt's own texts (the standard buttons, the file browser) in Russian like
    // the rest of the window; without Debian's translations they stay English.
    QTranslator russian;
    if (russian.load(QStringLiteral("qtbase_ru"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&russian);

    QString linkProblem;
    tonvik::CInstanceLink link(tonvik::CInstanceLink::DefaultName(&linkProblem));
    if (!linkProblem.isEmpty())
        std::fputs((QStringLiteral("Tonvik: ") + tonvik::EscapedReportText(linkProblem)
                    + QLatin1Char('\n'))
                       .toUtf8()
                       .constData(),
                   stderr);
    if (link.SendToRunning(path))
        return 0;

    tonvik::CMainWindow window(tonvik::CWorkerPool::DefaultWorkerCount());
    window.setWindowIcon(app.style()->standardIcon(QStyle::SP_DriveCDIcon));
    window.resize(720, 420);
    link.Listen();
    QObject::connect(&link, &tonvik::CInstanceLink::PathReceived, &window,
                     [&window](const QString &p) {
                         window.BringToFront();
                         if (!p.isEmpty())
                             window.AddPaths({p});
                     });
    window.show();
    if (!path.isEmpty())
        window.AddPaths({path});
    return app.exec();
}
